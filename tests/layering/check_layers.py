#!/usr/bin/env python3
"""Keeps each layer to its own kind of code.

Every line of every source file under src/ is matched against the rules of
the folders it lies in; each hit is reported as FILE:LINE: rule: text, and
any hit fails the run. Comments count too: a window that talks SQL in its
comments soon talks it in its code.

    check_layers.py SOURCE_DIR      check SOURCE_DIR/src
    check_layers.py --self-test     show that each rule catches what it names
"""
import os
import re
import sys
import tempfile

SOURCE_SUFFIXES = (".cpp", ".h")

# (folder the rule covers, folder it spares or None, rule, pattern)
RULES = [
    ("src/ui", None, "SQL belongs in the core",
     re.compile(r"\b(SELECT|INSERT\s+INTO|DELETE\s+FROM|UPDATE\s+\w+\s+SET|WHERE|ORDER\s+BY|GROUP\s+BY|"
                r"JOIN|LIKE|HAVING|UNION|PRAGMA|VACUUM)\b")),
    ("src/ui", None, "windows read the books through the core, not through their own queries",
     re.compile(r"\bQSqlQuery\b|\bQSqlDatabase\b|#include\s*<QtSql/")),
    ("src", "src/core/db", "engine-specific statements belong behind the dialect in src/core/db",
     re.compile(r"\bVACUUM\b|(?<!#)\bPRAGMA\b|sqlite_master|sqlite_schema|\btypeof\s*\(|\browid\b|\bGLOB\b|"
                r"COLLATE\s+NOCASE|last_insert_rowid|\bQSQLITE|sqlite3\.h|__int128|\bQPSQL\b|\bcitext\b|"
                r"information_schema|pg_catalog|\bsetval\b", re.IGNORECASE)),
    ("src/core", None, "the core links no Widgets",
     re.compile(r"#include\s*<(QtWidgets/?\w*|QWidget|QDialog|QMessageBox|QApplication|QMainWindow|QAction|"
                r"QMenu|QLabel|QLineEdit|QPushButton|QTableView|QHeaderView|QStyle\w*|QFileDialog|"
                r"QProgressDialog|QAbstractItemView|QComboBox|QCheckBox)>")),
]


def covered(rel, folder):
    return rel == folder or rel.startswith(folder + "/")


def check(root):
    hits = []
    for dirpath, _dirs, files in os.walk(os.path.join(root, "src")):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            rules = [(why, pat) for folder, spared, why, pat in RULES
                     if covered(rel, folder) and not (spared and covered(rel, spared))]
            if not rules:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    for why, pat in rules:
                        if pat.search(line):
                            hits.append(f"{rel}:{number}: {why}: {line.strip()}")
    return hits


def self_test():
    planted = {
        "src/ui/bills/A.cpp": 'auto s = QStringLiteral("SELECT * FROM CKJH");\n',
        "src/ui/common/B.cpp": "#include <QSqlQuery>\n",
        "src/core/bills/C.cpp": 'q.exec("PRAGMA quick_check");\n',
        "src/core/reports/D.cpp": "GROUP BY u COLLATE NOCASE\n",
        "src/core/money/E.cpp": "const __int128 p = 0;\n",
        "src/core/masterdata/F.h": "#include <QWidget>\n",
        "src/core/db/G.cpp": 'q.exec("SELECT name FROM sqlite_master ORDER BY rowid");\n',
        "src/core/bills/H.cpp": '#pragma once\nq.exec("SELECT BillCode FROM CKJH ORDER BY BillCode");\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for rel, text in planted.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        found = {hit.split(":", 1)[0] for hit in check(root)}
    expected = {rel for rel in planted if not rel.endswith(("G.cpp", "H.cpp"))}
    if found != expected:
        print("self-test: expected hits in", sorted(expected), "got", sorted(found))
        return 1
    print("self-test: every rule catches what it names and spares the rest")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    hits = check(argv[1])
    for hit in hits:
        print(hit)
    if hits:
        print(f"{len(hits)} line(s) outside their layer")
        return 1
    print("every layer keeps to its own code")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
