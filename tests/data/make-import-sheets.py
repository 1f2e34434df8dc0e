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
        r = r or [None]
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


# --- the chip master sheet (columns B to Z) -------------------------------------------------------------------
CHIP_TITLES = ['No.', 'Type', 'Description', 'Value', 'Package', 'Part Number', 'Manufacturer', 'Mouser', 'Mouser',
               '단가변동', 'Vendor', 'Vendor', '단가변동', 'MOQ', 'Packing', 'MSL', 'Part Status', 'Substitutes',
               'REMARK', 'TARN', 'TARN', '연간생산', '연간생산', 'BOM', 'BOM']
CHIP_SUBTITLES = [None, None, None, None, None, None, None, '1차', '2차', None, '1차', '2차', None, None, None, None,
                  None, None, None, '재고1', '재고2', '1', '2', '1', '2']


def chip(no, code, name, mouser1, mouser2, mdiff, vender1, vender2, vdiff, moq, msl, remark, stock1, stock2,
         year1=0, year2=0, bindo1=0, bindo2=0):
    return [no, 'SMD', name, '10K', '0603', code, 'YAGEO', mouser1, mouser2, mdiff, vender1, vender2, vdiff, moq,
            'REEL', msl, 'Active', 'RC0603-ALT', remark, stock1, stock2, year1, year2, bindo1, bindo2]


CHIPS = [
    chip(1, 'RC0603-10K', '칩저항 10K', ('won', 1200), 0.8, '▲50', ('won', 15), 12.5, '▼3', ('group', 1000), 1,
         '두 줄\n비고', 5, '1,500', ('group', 24000), 100, 3, 4),
    chip(2, 'CL10-100N', '칩콘덴서', 0.000001, '문의', None, 7, None, '-2', 4000, None, '', None, 20),
    None,  # a blank row inside
    [None, 'SMD', '번호 없는 행', None, None, 'NO-NUMBER'] + [None] * 19,
    ['No.', None, None, None, None, 'Part Number'] + [None] * 19,  # a title row repeated further down
    chip(3, 'LED-RED', 'LED 적색', ('won', 35), 30, None, 28, 28.5, None, ('group', 3000), 2, '', 0, 7),
]


CHIP_UNITS = [None] * 7 + ['(원)'] * 6 + ['(개)'] + [None] * 11


def chip_sheet_rows(chips=CHIPS):
    # the title line, then the workbook's two more heading rows, then chips
    rows = [['TARN PBA Master BOM'] + [None] * 25, [None] + CHIP_TITLES, [None] + CHIP_SUBTITLES,
            [None] + CHIP_UNITS]
    for c in chips:
        rows.append([None] * 26 if c is None else [None] + c)
    return rows + [[None] * 26, [None] * 26]


# --- board BOM blocks ------------------------------------------------------------------------------------------
BOM_TITLES = ['', 'No.', 'Type', 'Description', 'Value', 'Package', 'Part Number', 'Manufacturer', 'Reference',
              "Q'TY", 'Remark']


def block(code, name):
    return [None, code, None, None, None, name, None]


def line(no, part, ref, qty, remark=None):
    return [None, no, 'SMD', '설명', '10K', '0603', part, 'YAGEO', ref, qty, remark]


BOM_ROWS = [
    ['통합 BOM'],
    line(1, 'ORPHAN-1', 'R1', 1),  # lines before any board: belong to no board
    line(2, 'ORPHAN-2', 'R2', 1),
    block('QA1001', '메인보드'),
    BOM_TITLES,
    line(1, 'RC0603-10K', 'R1,R2\nR3', ('group', 1200), '첫 줄'),
    line(2, 'CL10-100N', 'C1', '1,200'),
    None,
    line(3, 'LED-RED', 'D1', '미정'),
    block('QA1002', '전원보드'),
    BOM_TITLES[:10] + ['비고', 'REMARK'],
    line(1, 'RC0603-10K', 'R9', 2) + ['전원 비고'],
    [None] * 11,
]

BOM_BAD_CODE_ROWS = [
    ['BOM'],
    block('QA2001', '좋은보드'), BOM_TITLES, line(1, 'RC0603-10K', 'R1', 4),
    block('QA12', '짧은코드'), BOM_TITLES, line(1, 'LED-RED', 'D1', 1),
]

BOM_TOO_LONG_ROWS = [
    ['BOM'],
    block('QA3001', '긴부품보드'), BOM_TITLES, line(1, 'RC0603-10K', 'R1', 4), line(2, 'X' * 300, 'R2', 1),
]


# a workbook holding the master sheet and sheets an import must refuse before writing anything
BAD_BOARD_BOM_ROWS = [
    ['통합 BOM'],
    block('QA1001', '메인보드'), BOM_TITLES, line(1, 'RC0603-10K', 'R1', 4), line(2, 'CL10-100N', 'C1', 2),
]

BAD_BOARD_NO_NAME_ROWS = [
    ['BOM'],
    block('QA7000', '앞보드'), BOM_TITLES, line(1, 'RC0603-10K', 'R1', 4),
    block('QA7001', None), BOM_TITLES, line(1, 'LED-RED', 'D1', 1),
]

BAD_BOARD_WRONG_TITLES_ROWS = [
    ['BOM'],
    block('QA7002', '제목보드'), BOM_TITLES[:8] + ["Q'TY", 'Reference', 'Remark'], line(1, 'RC0603-10K', 'R1', 4),
]


def big_bom_rows(lines):
    return [['BOM'], block('QA9001', '큰보드'), BOM_TITLES] + [line(i, 'PN-%05d' % (i % 5000), 'R%d' % i, 1 + i % 4)
                                                     for i in range(1, lines + 1)]


# --- pasted blocks -----------------------------------------------------------------------------------------------
def board_paste_rows():
    # copied from column A to AA: B1 the board code, F1 the name; titles in an order of their own
    head = [None, 'QA5001', None, None, None, '붙여넣기보드'] + [None] * 21
    titles = [None, 'No.', ' Part Number ', 'Type', "Q'TY", 'Reference', 'Description', 'REMARK'] + [None] * 19
    lines = [
        [None, 1, 'RC0603-10K', 'SMD', ('group', 1200), 'R1,R2\nR3', '저항', '"특급" 비고'],
        [None, 2, 'CL10-100N', 'SMD', 2.5, 'C1', '콘덴서'],
        [None, 3, 'LED-RED', 'DIP', '미정', 'D1'],
        [None, None, 'AFTER-END', 'SMD', 1, 'X1'],
    ]
    return [head, titles] + [l + [None] * (27 - len(l)) for l in lines]


def product_paste_rows():
    # the product BOM sheet: two multi-line cells name the products, BOM lines from line 6 on
    head = [
        ['제품 BOM'],
        ['품목코드', None, 'TP-100\nTP-200'],
        ['모 델 명', None, '온도조절기 A\n온도조절기 B'],
        ['작성일', None, '2026-12-01'],
        [],
        ['No', '품목코드', '품명', '규격', '단위', None, '수량', None, None, None, '비고'],
    ]
    lines = [
        [1, 'ERP-001', '나사', 'M3', 'EA', None, ('group', 1200), None, None, None, '"특" 나사'],
        [2, 'ERP-002', '케이스', None, 'EA', None, 0.5],
        [3, None, '조립비', None, None, None, 1],
        [4, 'ERP-003', '라벨', None, 'EA', None, '약간', None, None, None, '두 줄\n비고'],
    ]
    return head + lines


def write_bad_boards():
    write_fods('import-bad-boards.fods', [('TARN PBA Master BOM', chip_sheet_rows()), ('통합BOM', BAD_BOARD_BOM_ROWS),
                                          ('NoName', BAD_BOARD_NO_NAME_ROWS),
                                          ('WrongTitles', BAD_BOARD_WRONG_TITLES_ROWS)])
    soffice(['--convert-to', 'xlsx', 'import-bad-boards.fods'])


def main():
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    write_fods('paste-cells.fods', [('붙여넣기', PASTE_CELLS)])
    paste_block('paste-cells.fods', 'paste-cells.txt')

    write_fods('import-chips.fods', [('TARN PBA Master BOM', chip_sheet_rows()), ('Sheet2', [['a', 'b']])])
    soffice(['--convert-to', 'xlsx', 'import-chips.fods'])
    soffice(['--convert-to', 'xls:MS Excel 97', 'import-chips.fods'])
    # the chip rows as copied from columns B to Z, and from column C on
    # (a blank row ends a pasted list: the paste holds the chips alone)
    pasted = chip_sheet_rows([c for c in CHIPS if c is not None and isinstance(c[0], int)])[1:-2]
    write_fods('paste-chips.fods', [('B-Z', [r[1:] for r in pasted])])
    paste_block('paste-chips.fods', 'paste-chips.txt')
    write_fods('paste-chips-from-c.fods', [('C-Z', [r[2:] for r in pasted])])
    paste_block('paste-chips-from-c.fods', 'paste-chips-from-c.txt')

    write_fods('import-boms.fods', [('통합BOM', BOM_ROWS), ('BadCode', BOM_BAD_CODE_ROWS),
                                    ('TooLong', BOM_TOO_LONG_ROWS), ('Narrow', [['a', 'b', 'c', 'd'], [1, 2, 3, 4]])])
    soffice(['--convert-to', 'xlsx', 'import-boms.fods'])
    soffice(['--convert-to', 'xls:MS Excel 97', 'import-boms.fods'])

    write_bad_boards()

    # 20,000 line rows of one board: made here, only the workbook is kept
    write_fods('import-big-bom.fods', [('Big', big_bom_rows(20000))])
    soffice(['--convert-to', 'xlsx', 'import-big-bom.fods'])
    os.remove('import-big-bom.fods')

    write_fods('paste-board-bom.fods', [('보드BOM', board_paste_rows())])
    paste_block('paste-board-bom.fods', 'paste-board-bom.txt')

    write_fods('paste-product-bom.fods', [('제품BOM', product_paste_rows())])
    paste_block('paste-product-bom.fods', 'paste-product-bom.txt')


if __name__ == '__main__':
    sys.exit(main())
