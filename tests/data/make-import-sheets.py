#!/usr/bin/env python3
"""Writes the flat OpenDocument sources of the import fixtures and has LibreOffice Calc turn them into the
workbooks and pasted blocks the tests read.

A pasted block is what Calc puts on the clipboard as plain text; Calc builds it with its own text export, run
here with the same settings: tab between fields, double quote around cells that need it, UTF-8, cells as shown.

Run in this folder: python3 make-import-sheets.py (needs soffice on PATH)."""
import os
import subprocess
import sys
from xml.sax.saxutils import escape

HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
        '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
        'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" '
        'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">\n'
        ' <office:automatic-styles>\n'
        '  <number:number-style style:name="NGroup"><number:number number:decimal-places="0" '
        'number:min-integer-digits="1" number:grouping="true"/></number:number-style>\n'
        '  <number:currency-style style:name="NWon"><number:currency-symbol>₩</number:currency-symbol>'
        '<number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true"/>'
        '</number:currency-style>\n'
        '  <style:style style:name="cGroup" style:family="table-cell" style:data-style-name="NGroup"/>\n'
        '  <style:style style:name="cWon" style:family="table-cell" style:data-style-name="NWon"/>\n'
        ' </office:automatic-styles>\n'
        ' <office:body><office:spreadsheet>\n')
TAIL = ' </office:spreadsheet></office:body>\n</office:document>\n'


def para(line):
    # tabs inside a cell are <text:tab/>, runs of blanks <text:s/>
    out = []
    for i, part in enumerate(line.split('\t')):
        if i:
            out.append('<text:tab/>')
        out.append(escape(part).replace('  ', ' <text:s/>'))
    return '<text:p>' + ''.join(out) + '</text:p>'


def cell(v):
    """A cell: None empty; int/float a number; ('won', n) or ('group', n) a formatted number; str a text
    (line feeds make paragraphs); ('formula', 'of:=...') a text formula (a tab in a cell needs one)."""
    if v is None or v == '':
        return '<table:table-cell/>'
    if isinstance(v, tuple) and v[0] == 'formula':
        return f'<table:table-cell table:formula="{escape(v[1], {chr(34): "&quot;"})}" office:value-type="string"/>'
    if isinstance(v, tuple):
        kind, n = v
        style = {'won': 'cWon', 'group': 'cGroup'}[kind]
        vt = 'currency" office:currency="KRW' if kind == 'won' else 'float'
        return f'<table:table-cell table:style-name="{style}" office:value-type="{vt}" office:value="{n}"/>'
    if isinstance(v, (int, float)):
        return f'<table:table-cell office:value-type="float" office:value="{v}"/>'
    return '<table:table-cell office:value-type="string">' + ''.join(para(l) for l in v.split('\n')) + \
        '</table:table-cell>'


def sheet(name, rows):
    out = [f'  <table:table table:name="{escape(name)}">\n']
    for r in rows:
        out.append('   <table:table-row>' + ''.join(cell(v) for v in r) + '</table:table-row>\n')
    out.append('  </table:table>\n')
    return ''.join(out)


def write_fods(path, sheets):
    with open(path, 'w', encoding='utf-8') as f:
        f.write(HEAD + ''.join(sheet(n, rows) for n, rows in sheets) + TAIL)


def soffice(args):
    subprocess.run(['soffice', '--headless', *args], check=True, stdout=subprocess.DEVNULL)


def paste_block(fods, out):
    # what Calc's copy gives: tab, double quotes, UTF-8 (76), from line 1, cells as shown
    soffice(['--convert-to', 'txt:Text - txt - csv (StarCalc):9,34,76,1,,0,false,true,true', fods])
    os.replace(os.path.splitext(fods)[0] + '.txt', out)


# --- blocks for the parser ---------------------------------------------------------------------------------
PASTE_CELLS = [
    ['No.', 'Type', 'Description', 'Part Number', 'REMARK'],
    [1, 'R', '저항 10k', 'RC0603-10K', '두 줄\n메모'],
    [2, None, 'say "hi"', ('formula', 'of:="CAP"&CHAR(9)&"100N"'), None],
    [None, None, None, None, None],
    [3, '칩', '', 'LED-RED', '"따옴표"로 시작'],
    [4, 'IC', 'three\nline\ncell', 'MCU-"X"', 'end'],
]


def main():
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    write_fods('paste-cells.fods', [('붙여넣기', PASTE_CELLS)])
    paste_block('paste-cells.fods', 'paste-cells.txt')


if __name__ == '__main__':
    sys.exit(main())
