#!/usr/bin/env python3
"""Writes Resources/data/<lang>/strings.xml from the tables in this folder.

Each *.tsv here holds one area's texts: a header line "key<TAB>en<TAB>ru", then one key per line.
Texts may use \\n for a line break. Files are read in name order; a key given twice is an error,
and so is a key without a text in every language.
"""
import pathlib
import sys
from xml.sax.saxutils import escape

HERE = pathlib.Path(__file__).resolve().parent
RESOURCES = HERE.parent.parent / "Resources"


def read_tables():
    rows, seen, langs = [], {}, None
    for path in sorted(HERE.glob("*.tsv")):
        lines = path.read_text(encoding="utf-8").splitlines()
        header = lines[0].split("\t")
        if header[0] != "key":
            sys.exit(f"{path.name}: the first line must be the header")
        if langs is None:
            langs = header[1:]
        elif header[1:] != langs:
            sys.exit(f"{path.name}: languages differ from the other tables")
        for number, line in enumerate(lines[1:], start=2):
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) != len(langs) + 1 or any(not c for c in cells):
                sys.exit(f"{path.name}:{number}: expected a key and {len(langs)} texts")
            key = cells[0]
            if key in seen:
                sys.exit(f"{path.name}:{number}: {key} is already in {seen[key]}")
            seen[key] = path.name
            rows.append(cells)
    return langs, rows


def cell(text):
    return f'<Cell><Data ss:Type="String">{escape(text)}</Data></Cell>'


def write(langs, rows):
    for index, lang in enumerate(langs, start=1):
        out = [
            '<?xml version="1.0" encoding="UTF-8"?>',
            '<?mso-application progid="Excel.Sheet"?>',
            '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"',
            ' xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">',
            f' <Worksheet ss:Name="{lang}">',
            "  <Table>",
            f"   <Row>{cell('key')}{cell('text')}</Row>",
        ]
        for cells in rows:
            text = cells[index].replace("\\n", "\n")
            out.append(f"   <Row>{cell(cells[0])}{cell(text)}</Row>")
        out += ["  </Table>", " </Worksheet>", "</Workbook>", ""]
        target = RESOURCES / "data" / lang / "strings.xml"
        target.write_text("\n".join(out), encoding="utf-8")


if __name__ == "__main__":
    write(*read_tables())
