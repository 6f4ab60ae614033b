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
        <translation>Kopieren von Text, Bildern und anderem Inhalt zulassen</translation>
    </message>
    <message>
        <source>Enable text access for screen reader devices for the &amp;visually impaired</source>
        <translation>Textzugriff für Bildschirmleseprogramme für &amp;Sehbehinderte zulassen</translation>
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
        <translation>Kennwörter im Klartext</translation>
    </message>
    <message>
        <source>User password: it opens the protected document with the permissions that were set. It is made for this document alone and is stored nowhere.</source>
        <translation>Benutzerkennwort: Es öffnet das geschützte Dokument mit den festgelegten Berechtigungen. Es wird nur für dieses Dokument erzeugt und nirgends gespeichert.</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Anzeigen</translation>
    </message>
    <message>
        <source>Owner password</source>
        <translation>Besitzerkennwort</translation>
    </message>
    <message>
        <source>Vie&amp;w</source>
        <translation>An&amp;zeigen</translation>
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
        <translation>Alles außer Extrahieren von Seiten</translation>
    </message>
</context>
<context>
    <name>Resource</name>
    <message>
        <source>The document was not protected because its passwords could not be produced.</source>
        <translation>Das Dokument wurde nicht geschützt, weil seine Kennwörter nicht erzeugt werden konnten.</translation>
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
Das Kennwort kann nicht angezeigt werden, weil es nicht erzeugt werden konnte.</translation>
    </message>
    <message>
        <source>The security settings of this protected document cannot be changed because its passwords could not be produced.</source>
        <translation>Die Sicherheitseinstellungen dieses geschützten Dokuments können nicht geändert werden, weil seine Kennwörter nicht erzeugt werden konnten.</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>The protected document cannot be opened because its password could not be produced.</source>
        <translation>Das geschützte Dokument kann nicht geöffnet werden, weil sein Kennwort nicht erzeugt werden konnte.</translation>
    </message>
    <message>
        <source>This document was encrypted with a newer version of the Carobel PDF plugin!
You can download the latest software updates from the VEXA homepage https://www.vexamont.example/</source>
        <translation>Dieses Dokument wurde mit einer neueren Version des Carobel-PDF-Plugins verschlüsselt!
Die neuesten Software-Aktualisierungen finden Sie auf der VEXA-Homepage https://www.vexamont.example/</translation>
    </message>
</context>
<context>
    <name>SecurityDialogQt</name>
    <message>
        <source>Hide</source>
        <translation>Verbergen</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Anzeigen</translation>
    </message>
</context>
</TS>
