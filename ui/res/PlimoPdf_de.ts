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
</TS>
