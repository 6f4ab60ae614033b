<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutDialogQt</name>
    <message>
        <source>VEXAMONT Carobel PDF</source>
        <translation>VEXAMONT Carobel PDF</translation>
    </message>
    <message>
        <source>Version %1 of %2</source>
        <translation>Version %1 vom %2</translation>
    </message>
</context>
<context>
    <name>FrmAbout</name>
    <message>
        <source>VEXAMONT Carobel PDF</source>
        <translation>VEXAMONT Carobel PDF</translation>
    </message>
    <message>
        <source>Carobel PDF Author Plug-in</source>
        <translation>Carobel-PDF-Autoren-Plug-in</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Plug-in filename:</source>
        <translation>Plug-in-Datei:</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Sprache:</translation>
    </message>
</context>
<context>
    <name>FrmMessage</name>
    <message>
        <source>VEXAMONT Carobel PDF</source>
        <translation>VEXAMONT Carobel PDF</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>Textfeld</translation>
    </message>
</context>
<context>
    <name>FrmPermissions</name>
    <message>
        <source>Permissions / Compatibility</source>
        <translation>Berechtigungen / Kompatibilität</translation>
    </message>
    <message>
        <source>&amp;Compatibility:</source>
        <translation>&amp;Kompatibilität:</translation>
    </message>
    <message>
        <source>Permissions</source>
        <translation>Berechtigungen</translation>
    </message>
    <message>
        <source>&amp;Printing Allowed:</source>
        <translation>&amp;Drucken erlaubt:</translation>
    </message>
    <message>
        <source>&amp;Changes Allowed:</source>
        <translation>Ä&amp;nderungen erlaubt:</translation>
    </message>
    <message>
        <source>Enable copying of text, images, and other content</source>
        <translation>Kopieren von Text, Bildern und anderen Inhalten zulassen</translation>
    </message>
    <message>
        <source>Enable text access for screen reader devices for the &amp;visually impaired</source>
        <translation>Textzugriff für Bildschirmleser &amp;sehbehinderter Benutzer zulassen</translation>
    </message>
</context>
<context>
    <name>FrmSecurity</name>
    <message>
        <source>VEXAMONT Carobel PDF</source>
        <translation>VEXAMONT Carobel PDF</translation>
    </message>
    <message>
        <source>Encryption settings</source>
        <translation>Verschlüsselungseinstellungen</translation>
    </message>
    <message>
        <source>Permissions / Compatibility</source>
        <translation>Berechtigungen / Kompatibilität</translation>
    </message>
    <message>
        <source>Restrict editing and printing of the document. Set backward compatibility to older Adobe Acrobat versions.</source>
        <translation>Bearbeiten und Drucken des Dokuments einschränken. Abwärtskompatibilität zu älteren Versionen von Adobe Acrobat festlegen.</translation>
    </message>
    <message>
        <source>&amp;Set</source>
        <translation>&amp;Festlegen</translation>
    </message>
    <message>
        <source>Plaintext passwords</source>
        <translation>Passwörter im Klartext</translation>
    </message>
    <message>
        <source>User password: it opens the protected document with the permissions that were set. It is made for this document alone and is stored nowhere.</source>
        <translation>Benutzerpasswort: Es öffnet das geschützte Dokument mit den festgelegten Berechtigungen. Es wird nur für dieses Dokument erzeugt und nirgends gespeichert.</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>A&amp;nzeigen</translation>
    </message>
    <message>
        <source>Owner password</source>
        <translation>Besitzerpasswort</translation>
    </message>
    <message>
        <source>Vie&amp;w</source>
        <translation>An&amp;zeigen</translation>
    </message>
</context>
<context>
    <name>PasswordSource</name>
    <message>
        <source>The folder &quot;%1&quot; for the key file cannot be created: %2.</source>
        <translation>Der Ordner „%1“ für die Schlüsseldatei kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; for the key file is not a folder.</source>
        <translation>„%1“ soll die Schlüsseldatei aufnehmen, ist aber kein Ordner.</translation>
    </message>
    <message>
        <source>The key file &quot;%1&quot; cannot be created: %2.</source>
        <translation>Die Schlüsseldatei „%1“ kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>No random bytes for a new key file &quot;%1&quot;: %2.</source>
        <translation>Für die neue Schlüsseldatei „%1“ sind keine Zufallsdaten verfügbar: %2.</translation>
    </message>
    <message>
        <source>The key file &quot;%1&quot; cannot be written: %2.</source>
        <translation>Die Schlüsseldatei „%1“ kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>nichts</translation>
    </message>
    <message>
        <source>The passwords cannot be made: no document is open.</source>
        <translation>Die Passwörter können nicht erzeugt werden: Es ist kein Dokument geöffnet.</translation>
    </message>
    <message>
        <source>The passwords cannot be made: the document has no permanent identifier.</source>
        <translation>Die Passwörter können nicht erzeugt werden: Das Dokument hat keine dauerhafte Kennung.</translation>
    </message>
    <message>
        <source>The topic [%1] of the product settings &quot;%2&quot; names no key file in &quot;%3&quot;; it holds %4.</source>
        <translation>Der Abschnitt [%1] der Produkteinstellungen „%2“ nennt unter „%3“ keine Schlüsseldatei; er enthält %4.</translation>
    </message>
    <message>
        <source>The place of the key file cannot be found: %1</source>
        <translation>Der Speicherort der Schlüsseldatei kann nicht ermittelt werden: %1</translation>
    </message>
    <message>
        <source>The key file &quot;%1&quot; does not exist.</source>
        <translation>Die Schlüsseldatei „%1“ ist nicht vorhanden.</translation>
    </message>
    <message>
        <source>The key file &quot;%1&quot; cannot be opened: %2.</source>
        <translation>Die Schlüsseldatei „%1“ kann nicht geöffnet werden: %2.</translation>
    </message>
    <message>
        <source>The key file &quot;%1&quot; is not a regular file.</source>
        <translation>Die Schlüsseldatei „%1“ ist keine normale Datei.</translation>
    </message>
    <message>
        <source>The key file &quot;%1&quot; can be read by other users; it must be readable by its owner only (mode 0600).</source>
        <translation>Die Schlüsseldatei „%1“ ist für andere Benutzer lesbar; nur ihr Eigentümer darf sie lesen können (Modus 0600).</translation>
    </message>
    <message>
        <source>The key file &quot;%1&quot; can be written by other users; it must be writable by its owner only (mode 0600).</source>
        <translation>Die Schlüsseldatei „%1“ ist für andere Benutzer beschreibbar; nur ihr Eigentümer darf sie ändern können (Modus 0600).</translation>
    </message>
    <message>
        <source>The key file &quot;%1&quot; cannot be read: %2.</source>
        <translation>Die Schlüsseldatei „%1“ kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The key file &quot;%1&quot; does not hold a key of 64 hexadecimal digits.</source>
        <translation>Die Schlüsseldatei „%1“ enthält keinen Schlüssel aus 64 Hexadezimalziffern.</translation>
    </message>
    <message>
        <source>The password buffer is too small.</source>
        <translation>Der Puffer für das Passwort ist zu klein.</translation>
    </message>
    <message>
        <source>The password cannot be derived from the key file &quot;%1&quot;.</source>
        <translation>Das Passwort kann nicht aus der Schlüsseldatei „%1“ abgeleitet werden.</translation>
    </message>
    <message>
        <source>The document was not saved to &quot;%1&quot;: that file is the password source&apos;s key file &quot;%2&quot;, and the documents protected with its key open only while it is there. Choose another file.</source>
        <translation>Das Dokument wurde nicht in „%1“ gespeichert: Diese Datei ist die Schlüsseldatei „%2“ der Passwortquelle, und die mit ihrem Schlüssel geschützten Dokumente lassen sich nur öffnen, solange sie vorhanden ist. Wählen Sie eine andere Datei.</translation>
    </message>
</context>
<context>
    <name>PermissionsDialogQt</name>
    <message>
        <source>Acrobat 6 or higher</source>
        <translation>Acrobat 6 oder höher</translation>
    </message>
    <message>
        <source>Acrobat 7 or higher</source>
        <translation>Acrobat 7 oder höher</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Low Resolution (150 dpi)</source>
        <translation>Niedrige Auflösung (150 dpi)</translation>
    </message>
    <message>
        <source>High Resolution</source>
        <translation>Hohe Auflösung</translation>
    </message>
    <message>
        <source>Inserting, deleting, and rotating pages</source>
        <translation>Einfügen, Löschen und Drehen von Seiten</translation>
    </message>
    <message>
        <source>Filling in form fields and signing existing signature fields</source>
        <translation>Ausfüllen von Formularfeldern und Unterschreiben vorhandener Unterschriftsfelder</translation>
    </message>
    <message>
        <source>Commenting, filling in form fields, and signing existing signature fields</source>
        <translation>Kommentieren, Ausfüllen von Formularfeldern und Unterschreiben vorhandener Unterschriftsfelder</translation>
    </message>
    <message>
        <source>Any except extracting pages</source>
        <translation>Alles außer dem Extrahieren von Seiten</translation>
    </message>
</context>
<context>
    <name>Resource</name>
    <message>
        <source>The document was not protected because its passwords could not be produced.</source>
        <translation>Das Dokument wurde nicht geschützt, weil seine Passwörter nicht erzeugt werden konnten.</translation>
    </message>
    <message>
        <source>Save encrypted document</source>
        <translation>Verschlüsseltes Dokument speichern</translation>
    </message>
    <message>
        <source>Save Carobel protected PDF document</source>
        <translation>Carobel-geschütztes PDF-Dokument speichern</translation>
    </message>
    <message>
        <source>Carobel</source>
        <translation>Carobel</translation>
    </message>
    <message>
        <source>Encrypt multiple files</source>
        <translation>Mehrere Dateien verschlüsseln</translation>
    </message>
    <message>
        <source>VEXAMONT Carobel PDF</source>
        <translation>VEXAMONT Carobel PDF</translation>
    </message>
    <message>
        <source>
The password cannot be shown because it could not be produced.</source>
        <translation>
Das Passwort kann nicht angezeigt werden, weil es nicht erzeugt werden konnte.</translation>
    </message>
    <message>
        <source>The security settings of this protected document cannot be changed because its passwords could not be produced.</source>
        <translation>Die Sicherheitseinstellungen dieses geschützten Dokuments können nicht geändert werden, weil seine Passwörter nicht erzeugt werden konnten.</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>The protected document cannot be opened because its password could not be produced.</source>
        <translation>Das geschützte Dokument kann nicht geöffnet werden, weil sein Passwort nicht erzeugt werden konnte.</translation>
    </message>
    <message>
        <source>This document was encrypted with a newer version of the Carobel PDF plugin!
You can download the latest software updates from the VEXA homepage https://www.vexamont.example/</source>
        <translation>Dieses Dokument wurde mit einer neueren Version des Carobel-PDF-Plug-ins verschlüsselt!
Die neuesten Softwareaktualisierungen finden Sie auf der VEXA-Website https://www.vexamont.example/</translation>
    </message>
</context>
<context>
    <name>SecurityDialogQt</name>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Anzeigen</translation>
    </message>
</context>
</TS>
