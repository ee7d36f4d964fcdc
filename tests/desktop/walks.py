#!/usr/bin/env python3
"""Keyboard walks through the built program on a real X desktop.

Run inside an X server with a window manager (see run_walks.sh): the program
is started on a copy of the staged folder, driven with real key events from
xdotool, and the books it wrote are checked with sqlite3 after it ends.
Offscreen tests cannot see these faults: which window is active after a
modal pick closes, where the focus is, what a typed key reaches.

Usage: walks.py STAGE_DIR WORK_DIR [walk ...]
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import time
from datetime import date

STAGE, WORK = sys.argv[1], sys.argv[2]
MAIN_TITLE = "岚序进销存单账套精简版"
DEMO_SET = "data/默认账套.MDB"
TODAY = date.today().strftime("%Y%m%d")


class WalkFailed(Exception):
    pass


def xdo(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def active_title():
    return xdo("getactivewindow", "getwindowname")


def wait_active(title, timeout=15):
    """Waits until the window with this title is the active one."""
    end = time.time() + timeout
    while time.time() < end:
        if active_title() == title:
            time.sleep(0.25)  # let it finish showing and take the focus
            return
        time.sleep(0.05)
    raise WalkFailed(f"window “{title}” did not become active (active: “{active_title()}”)")


def key(*keys):
    xdo("key", "--delay", "120", *keys)
    time.sleep(0.2)


def type_text(text):
    xdo("type", "--delay", "60", text)
    time.sleep(0.2)


class Program:
    """The program on its own copy of the staged folder."""

    def __init__(self, name):
        self.name = name
        self.home = os.path.join(WORK, name)
        shutil.rmtree(self.home, ignore_errors=True)
        shutil.copytree(STAGE, self.home, symlinks=True)
        self.log = open(os.path.join(WORK, name + ".log"), "w")
        self.proc = subprocess.Popen([os.path.join(self.home, "lanxu"), "--home", self.home],
                                     stdout=self.log, stderr=subprocess.STDOUT)

    def books(self):
        return sqlite3.connect(os.path.join(self.home, DEMO_SET))

    def value(self, sql, *binds):
        with self.books() as db:
            row = db.execute(sql, binds).fetchone()
        return row[0] if row else None

    def log_in(self):
        wait_active("系统登陆", 60)  # the first start on a new machine builds font caches
        key("Return")  # admin, empty password
        wait_active("快速入门")
        key("Escape")
        wait_active(MAIN_TITLE)

    def open_menu(self, group, item):
        """Opens a menu item by keyboard: group and item are positions, 0 first."""
        key("alt")
        for _ in range(group):
            key("Right")
        key("Down")
        for _ in range(item):
            key("Down")
        key("Return")
        time.sleep(0.8)

    def screenshot(self, what):
        path = os.path.join(WORK, f"{self.name}-{what}.png")
        subprocess.run(["import", "-window", "root", path], capture_output=True)
        return path

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def check(what, got, expected):
    if got != expected:
        raise WalkFailed(f"{what}: expected {expected!r}, the books hold {got!r}")


def save_and_post(title):
    """保存 (Alt+S), answer 是 to posting at once, and confirm the success."""
    key("alt+s")
    wait_active("系统询问")
    key("Return")  # 是: post now
    wait_active("友情提示")
    key("Return")  # "单据（审核）成功！"
    wait_active(title)


def purchase_line_by_keyboard(p, order_no):
    """Opens a new purchase receipt and walks it by keyboard: supplier GYS01
    (after the five customers), the first employee, the order number, the
    first product of the pick, quantity 3 typed straight after the pick and
    price 7 over the proposed one; ends on line 2."""
    p.log_in()
    p.open_menu(2, 0)  # 【进销管理】 采购入库单管理
    key("ctrl+a")
    wait_active("新建采购入库单")
    key("Return")  # the supplier box opens its pick
    wait_active("往来单位选择")
    key("Down", "Down", "Down", "Down", "Down", "Return")
    wait_active("新建采购入库单")
    key("Return")  # the employee pick
    wait_active("员工选择")
    key("Return")
    wait_active("新建采购入库单")
    type_text(order_no)  # 订货单号
    key("Return")  # to 采购备注
    key("Return")  # to line 1, product code
    key("Return")  # an unchanged code opens the product pick
    wait_active("商品选择")
    key("Return")
    wait_active("新建采购入库单")
    type_text("3")  # straight into the quantity the walk went on to
    key("Return")
    type_text("7")  # over the purchase price the pick proposed
    key("Return", "Return")  # note, then the next line


def walk_purchase_receipt(p):
    """Supplier pick, employee pick, product pick, quantity and a typed price,
    saved and posted: the stored bill, the stock and the supplier's payable
    are what was typed."""
    product = "6901234500011"  # first in the product pick, bought at 0.95
    stock = p.value("SELECT SpCount FROM ZlSpInfo WHERE SpCode=?", product)
    payable = p.value("SELECT YfMoney FROM ZlCustom WHERE CusCode='GYS01'")

    purchase_line_by_keyboard(p, "PO-77")
    save_and_post("新建采购入库单")
    key("alt+c")
    wait_active(MAIN_TITLE)
    time.sleep(0.3)

    code = f"JH.{TODAY}-00001"
    with p.books() as db:
        head = db.execute("SELECT UnitCode, JhMan, DBillCode, IsSH, BillMoney FROM CKJH WHERE BillCode=?", (code,)).fetchone()
        lines = db.execute("SELECT SH, SpCode, SpQty, SpPrice, SpMoney FROM CKJH_2 WHERE BillCode=? ORDER BY SH", (code,)).fetchall()
    check("purchase receipt header", head, ("GYS01", "王建国", "PO-77", 1, 21.0))
    check("purchase receipt lines", lines, [(1, product, 3.0, 7.0, 21.0)])
    check("stock after posting", p.value("SELECT SpCount FROM ZlSpInfo WHERE SpCode=?", product), stock + 3)
    check("supplier's payable", p.value("SELECT YfMoney FROM ZlCustom WHERE CusCode='GYS01'"), payable + 21)


def walk_collection(p):
    """A collection from the customer settling one of its posted shipments:
    the shipment's received part and the customer's receivable move by the
    amount typed."""
    receivable = p.value("SELECT YsMoney FROM ZlCustom WHERE CusCode='KH001'")
    with p.books() as db:
        received = dict(db.execute("SELECT BillCode, GetedMoney FROM SXCH").fetchall())

    p.log_in()
    p.open_menu(4, 2)  # 【财务管理】 销售收款单据管理
    key("ctrl+a")
    wait_active("新建收款单")
    key("Return")  # the employee pick
    wait_active("员工选择")
    key("Return")
    wait_active("新建收款单")
    key("Return")  # the customer pick
    wait_active("往来单位选择")
    key("Return")  # KH001, the first unit
    wait_active("新建收款单")
    key("Return")  # 收款备注 to line 1
    key("Return")  # the business-bill pick
    wait_active("单据选择")
    key("Return")
    wait_active("新建收款单")
    type_text("100")  # over the open part the pick proposed
    key("Return", "Return")
    save_and_post("新建收款单")
    key("alt+c")
    wait_active(MAIN_TITLE)
    time.sleep(0.3)

    code = f"SK.{TODAY}-00001"
    with p.books() as db:
        head = db.execute("SELECT UnitCode, SKMan, IsSH, GetedMoney FROM SXSK WHERE BillCode=?", (code,)).fetchone()
        lines = db.execute("SELECT SH, BusBillCode, BillType, ThisGet FROM SXSK_2 WHERE BillCode=?", (code,)).fetchall()
    check("collection header", head, ("KH001", "王建国", 1, 100.0))
    check("collection line count", len(lines), 1)
    sh, shipment, kind, amount = lines[0]
    check("collection line", (sh, kind, amount), (1, "销售出货单", 100.0))
    settled = p.value("SELECT GetedMoney FROM SXCH WHERE BillCode=?", shipment)
    check("shipment's received part", round(settled, 4), round(received[shipment] + 100, 4))
    check("customer's receivable", round(p.value("SELECT YsMoney FROM ZlCustom WHERE CusCode='KH001'"), 4),
          round(receivable - 100, 4))


def walk_draft_keeps_what_was_typed(p):
    """A typed price survives going back to the line's unchanged code with
    Enter (the product pick opens and is cancelled), Escape asks before
    dropping the entries, and the draft saved is what the window shows."""
    purchase_line_by_keyboard(p, "PO-78")
    key("Up")  # back to line 1's code
    key("Return")  # an unchanged code: the pick again, not a re-fill
    wait_active("商品选择")
    key("Escape")
    wait_active("新建采购入库单")
    key("Escape")  # ends the cell edit the walk opened
    key("Escape")  # closing with entries not stored asks first
    wait_active("系统询问")
    key("alt+n")  # 否: keep them
    wait_active("新建采购入库单")
    key("alt+s")
    wait_active("系统询问")
    key("alt+n")  # not posted now: a draft
    wait_active("友情提示")
    key("Return")
    wait_active("新建采购入库单")
    key("alt+c")
    wait_active(MAIN_TITLE)
    time.sleep(0.3)

    code = f"JH.{TODAY}-00001"
    with p.books() as db:
        head = db.execute("SELECT IsSH, BillMoney FROM CKJH WHERE BillCode=?", (code,)).fetchone()
        lines = db.execute("SELECT SH, SpQty, SpPrice FROM CKJH_2 WHERE BillCode=?", (code,)).fetchall()
    check("draft header", head, (0, 21.0))
    check("draft lines", lines, [(1, 3.0, 7.0)])


WALKS = {
    "purchase_receipt": walk_purchase_receipt,
    "collection": walk_collection,
    "draft_keeps_what_was_typed": walk_draft_keeps_what_was_typed,
}


def main():
    names = sys.argv[3:] or list(WALKS)
    os.makedirs(WORK, exist_ok=True)
    failed = 0
    for name in names:
        p = Program(name)
        try:
            WALKS[name](p)
            print(f"PASS {name}")
        except WalkFailed as e:
            failed += 1
            shot = p.screenshot("failed")
            print(f"FAIL {name}: {e}\n  screenshot: {shot}\n  program output: {p.log.name}")
        finally:
            p.stop()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
