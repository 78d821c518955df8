#!/usr/bin/python3
"""Writes the I/O list fixtures the spreadsheet tests read: the same list as an xlsx from
openpyxl, an xlsx and an ods from LibreOffice (converted from the openpyxl file by
`soffice --headless`), and a CSV in code page 932 and one in UTF-8 with a byte-order mark.
The files are committed; this records how they were made. Run it in this folder with
python3-openpyxl and LibreOffice Calc installed."""
import csv
import io
import shutil
import subprocess
import tempfile

import openpyxl

TITLE = "I/Oリスト　ライン3　Rev.2"
HEADING = ["アドレス", "信号名", "入出力", "端子番号", "図番", "盤名"]
# (device, comment, type, terminal, drawing, panel); a device given as int is stored as a number.
ROWS = [
    (500, "搬送モーター起動", "入力", "X1-3", "E-101", "制御盤A"),
    ("R0501", "非常停止PB (B接点)", "入力", "X1-4", "E-101", "制御盤A"),
    ("X10F", "原点センサー", "入力", "X2-1", "E-102", "制御盤A"),
    ("DM100", "速度設定", "", "", "E-103", "制御盤A"),
    None,  # a blank row
    ("Y3", "運転ランプ", "出力", "Y1-1", "E-201", "操作盤B"),
    ("１０１２", "ブザー\n鳴動", "出力", "Y1-2", "E-201", "操作盤B"),
    tuple(HEADING),  # the heading again, as a list printed page by page has it
    (150000, "増設ユニット入力", "入力", "X9-1", "E-301", "増設盤C"),
]
FIRST_DATA_ROW = 4  # row 1 the title, row 2 blank, row 3 the heading


def workbook():
    book = openpyxl.Workbook()
    cover = book.active
    cover.title = "表紙"
    cover["A1"] = "I/Oリスト"
    cover["A3"] = "作成: 設計課"
    sheet = book.create_sheet("IO一覧")
    sheet["A1"] = TITLE
    sheet.merge_cells("A1:F1")
    sheet.append([])
    sheet.append(HEADING)
    for row in ROWS:
        sheet.append(list(row) if row else [])
    # The panel is written once for its devices and merged down them.
    for first, last in ((4, 7), (9, 10)):
        for number in range(first + 1, last + 1):
            sheet.cell(row=number, column=6).value = None
        sheet.merge_cells(start_row=first, start_column=6, end_row=last, end_column=6)
    return book


def csv_text():
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\r\n")
    writer.writerow([TITLE])
    writer.writerow([])
    writer.writerow(HEADING)
    for row in ROWS:
        writer.writerow([str(cell) for cell in row] if row else [])
    return out.getvalue()


def main():
    workbook().save("io-list-openpyxl.xlsx")
    with tempfile.TemporaryDirectory() as profile:
        for target in ("xlsx", "ods"):
            subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                            "--convert-to", target, "--outdir", profile, "io-list-openpyxl.xlsx"], check=True)
            shutil.copy(f"{profile}/io-list-openpyxl.{target}", f"io-list-libreoffice.{target}")
    text = csv_text()
    with open("io-list-cp932.csv", "wb") as out:
        out.write(text.encode("cp932"))
    with open("io-list-utf8-bom.csv", "wb") as out:
        out.write(text.encode("utf-8-sig"))


if __name__ == "__main__":
    main()
