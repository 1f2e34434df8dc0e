#!/usr/bin/env python3
# Writes sheets-values.fods, the source of sheets-values.xlsx and sheets-values.xls (see README.md).
# The long texts are generated here rather than typed into the file.
import os

ASCII_10000 = ("ABCDEFGHIJ" * 1000)[:10000]
KOREAN_32767 = ("가나다라마바사아자차 0123456789 " * 1500)[:32767]

def text_cell(t):
    return f'<table:table-cell office:value-type="string"><text:p>{t}</text:p></table:table-cell>'

def case(name, *cells):
    return "    <table:table-row>" + text_cell(name) + "".join(cells) + "</table:table-row>\n"

def num(v, style=None):
    s = f' table:style-name="{style}"' if style else ""
    return f'<table:table-cell{s} office:value-type="float" office:value="{v}"><text:p>{v}</text:p></table:table-cell>'

values = "".join([
    "    <table:table-row>" + text_cell("사례") + text_cell("값") + "</table:table-row>\n",
    case("긴 글 10000", text_cell(ASCII_10000)),
    case("긴 글 32767", text_cell(KOREAN_32767)),
    case("빈 글", '<table:table-cell office:value-type="string"><text:p/></table:table-cell>', text_cell("뒤")),
    case("수식 숫자", '<table:table-cell table:formula="of:=2*3" office:value-type="float" office:value="6"><text:p>6</text:p></table:table-cell>'),
    case("수식 글", '<table:table-cell table:formula="of:=&quot;가&quot;&amp;&quot;나&quot;" office:value-type="string" office:string-value="가나"><text:p>가나</text:p></table:table-cell>'),
    case("수식 빈 글", '<table:table-cell table:formula="of:=&quot;&quot;" office:value-type="string" office:string-value=""><text:p/></table:table-cell>', text_cell("뒤")),
    case("수식 참", '<table:table-cell table:style-name="cBool" table:formula="of:=1=1" office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>'),
    case("수식 오류", '<table:table-cell table:formula="of:=1/0" office:value-type="float" office:value="0"><text:p>#DIV/0!</text:p></table:table-cell>'),
    case("오류 N/A", '<table:table-cell table:formula="of:=NA()" office:value-type="float" office:value="0"><text:p>#N/A</text:p></table:table-cell>'),
    case("참", '<table:table-cell table:style-name="cBool" office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>'),
    case("거짓", '<table:table-cell table:style-name="cBool" office:value-type="boolean" office:boolean-value="false"><text:p>FALSE</text:p></table:table-cell>'),
    case("날짜 시각", '<table:table-cell table:style-name="cDateTime" office:value-type="date" office:date-value="2024-03-05T13:45:30"><text:p>2024-03-05 13:45:30</text:p></table:table-cell>'),
    case("이른 날짜", '<table:table-cell table:style-name="cDate" office:value-type="date" office:date-value="1900-02-27"><text:p>1900-02-27</text:p></table:table-cell>'),
    case("1월 날짜", '<table:table-cell table:style-name="cDate" office:value-type="date" office:date-value="1900-01-15"><text:p>1900-01-15</text:p></table:table-cell>'),
    case("경과 시간", '<table:table-cell table:style-name="cElapsed" office:value-type="time" office:time-value="PT50H05M00S"><text:p>50:05:00</text:p></table:table-cell>'),
    case("여러 숫자", num(1), num(0.25), num(-3), num(1234567.89), num(123456789012)),
    "    <table:table-row>"
    '<table:table-cell table:formula="of:=&quot;수식 행&quot;" office:value-type="string" office:string-value="수식 행"><text:p>수식 행</text:p></table:table-cell>'
    '<table:table-cell table:formula="of:=1+1" office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell>'
    "</table:table-row>\n",
])

untitled = (
    "    <table:table-row><table:table-cell table:number-columns-repeated=\"2\"/></table:table-row>\n"
    "    <table:table-row>" + text_cell("품목코드") + text_cell("수량") + "</table:table-row>\n"
    "    <table:table-row>" + text_cell("QA0001") + num(5) + "</table:table-row>\n"
)

doc = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:date-style style:name="NDate"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
  <number:date-style style:name="NDateTime"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:date-style>
  <number:time-style style:name="NElapsed" number:truncate-on-overflow="false"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
  <number:boolean-style style:name="NBool"><number:boolean/></number:boolean-style>
  <style:style style:name="cBool" style:family="table-cell" style:data-style-name="NBool"/>
  <style:style style:name="cDate" style:family="table-cell" style:data-style-name="NDate"/>
  <style:style style:name="cDateTime" style:family="table-cell" style:data-style-name="NDateTime"/>
  <style:style style:name="cElapsed" style:family="table-cell" style:data-style-name="NElapsed"/>
 </office:automatic-styles>
 <office:body>
  <office:spreadsheet>
   <table:table table:name="값">
{values}   </table:table>
   <table:table table:name="첫 줄 빈 시트">
{untitled}   </table:table>
  </office:spreadsheet>
 </office:body>
</office:document>
'''
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "sheets-values.fods"), "w", encoding="utf-8") as f:
    f.write(doc)
