<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Test catalogue for the message texts: one translation with non-ASCII
     characters, two with numbered placeholders for the formatting cases. -->
<TS version="2.1" language="de_DE">
<context>
    <name>Resource</name>
    <message>
        <source>Save encrypted document</source>
        <translation>Verschlüsseltes Dokument speichern</translation>
    </message>
    <message>
        <source>Carobel</source>
        <translation>first %1, second %2</translation>
    </message>
    <message>
        <source>Encrypt multiple files</source>
        <translation>[%3] [%1] [%2]</translation>
    </message>
</context>
</TS>
