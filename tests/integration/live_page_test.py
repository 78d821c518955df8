#!/usr/bin/python3
"""The phone view in a real browser (headless chromium): a page opened with the token shows
a change of the simulated PLC within a second, with its comment and colour, and a wiring
suspect (a chattering device) as it is found; a page opened without it, or with a wrong
one, shows nothing but how to pair; a page shows within a second that the PLC vanished, and
forgets what it showed when the program goes; a page paired on a chosen port comes back by
itself after the program is restarted, and even after a run that did not know it told it to
scan the QR code again. A mark is confirmed with the PC's answer, a device that became 済
by itself is marked NG from the page, the end of the list says what remains, and a tap
without the PC, or a mark it never answered, is said on the page.

Usage: live_page_test.py PATH/TO/live_page_window
"""
import os
import signal
import socket
import sys
import tempfile

from selenium.webdriver.common.by import By

sys.path.insert(0, __import__("os").path.dirname(__file__))
from live_browser import Browser, WindowProgram, check, outcome, run_tests, seconds_until, text  # noqa: E402

def paired_page_follows_the_plc(window):
    browser = Browser()
    try:
        driver = browser.driver
        driver.get(window.url)
        check(driver.current_url == window.base, f"the token leaves the address bar: {driver.current_url}")
        connected = seconds_until(lambda: text(driver, "link") == "接続中")
        check(connected is not None, "the page connects to /live")
        for command, state, colour in (("on 5", "ON", "on"), ("off 5", "OFF", "off")):
            window.command(command)
            shown = seconds_until(lambda: text(driver, "relay") == "0005" and text(driver, "state") == state)
            check(shown is not None and shown <= 1.0, f"'{command}' shows 0005 {state} within 1 s (took {shown})")
            check(driver.find_element(By.ID, "last").get_attribute("class") == colour, f"{state} in its colour")
        check(text(driver, "comment") == "原点センサ", "the comment shows below")
        counted = seconds_until(lambda: text(driver, "progress") == "確認済み 1 / 2", 2.0)
        check(counted is not None, f"the checklist counts the device seen ON and OFF ({text(driver, 'progress')})")
        driver.find_element(By.ID, "progress").click()
        unchecked = [item.text for item in driver.find_elements(By.CSS_SELECTOR, "#unchecked-list li")]
        check(len(unchecked) == 1 and unchecked[0].startswith("0006"), f"a tap lists the unchecked device: {unchecked}")
        check(len(driver.find_elements(By.CSS_SELECTOR, "#changes li")) >= 2, "the last changes are listed")
        beat = driver.find_element(By.ID, "beat").get_attribute("class")
        check(seconds_until(lambda: driver.find_element(By.ID, "beat").get_attribute("class") != beat, 2.0)
              is not None, "the heartbeat moves with the monitor cycle")
    finally:
        browser.close()


def page_shows_a_chattering_device(window):
    browser = Browser()
    try:
        driver = browser.driver
        driver.get(window.url)
        check(seconds_until(lambda: text(driver, "link") == "接続中") is not None, "the page connects")
        check(not driver.find_element(By.ID, "suspects").is_displayed(), "no suspect is shown before one is found")
        driver.execute_script("window.vibrations = []; navigator.vibrate = (p) => window.vibrations.push(p) > 0;")
        window.command("toggle 6 8")
        shown = seconds_until(lambda: "0006 が 2 秒間に 6 回変化しました" in text(driver, "suspect-list"), 6.0)
        check(shown is not None, f"the chattering device shows as a suspect (took {shown})")
        check(driver.find_element(By.ID, "suspects").is_displayed(), "in a section of its own")
        check(driver.execute_script("return window.vibrations.length") >= 1, "and the phone vibrates as it is raised")
    finally:
        browser.close()


def unpaired_page_shows_nothing(window):
    browser = Browser()
    try:
        driver = browser.driver
        for address in (window.base, window.base + "?t=00000000000000000000000000000000"):
            driver.get(address)
            status = driver.execute_script("return performance.getEntriesByType('navigation')[0].responseStatus")
            check(status == 403, f"{address} is refused ({status})")
            check(not driver.find_elements(By.ID, "relay"), f"{address} shows no page")
            check("確認済み" not in driver.page_source and "live.js" not in driver.page_source,
                  f"{address} shows nothing of the page")
            check("QR コード" in driver.find_element(By.TAG_NAME, "body").text,
                  f"{address} says to scan the QR code on the PC")
    finally:
        browser.close()


def guided_check_and_marks_from_the_page(window):
    """The page asks the phone's name once; 次の確認 brings up the device still unchecked;
    保留 set on the page is recorded under that name and passes the device over; a tap in
    the unchecked list brings it back, and its ON and OFF make it 済 on the page."""
    browser = Browser()
    try:
        driver = browser.driver
        driver.get(window.url)
        check(seconds_until(lambda: text(driver, "link") == "接続中") is not None, "the page connects")
        asked = seconds_until(lambda: driver.find_element(By.ID, "name-form").is_displayed(), 2.0)
        check(asked is not None, "the page asks for the phone's name")
        driver.find_element(By.ID, "phone-name").send_keys("山田")
        driver.find_element(By.CSS_SELECTOR, "#name-form button").click()
        named = seconds_until(lambda: text(driver, "phone-label") == "この端末の名前: 山田", 2.0)
        check(named is not None and not driver.find_element(By.ID, "name-form").is_displayed(),
              "the name is taken and not asked again")

        driver.find_element(By.ID, "next-check").click()
        guided = seconds_until(lambda: text(driver, "guide-relay") == "0006", 2.0)
        check(guided is not None and text(driver, "guide-comment") == "シリンダA 前進"
              and text(driver, "guide-waiting") == "ON を待っています",
              f"次の確認 shows the unchecked device: {text(driver, 'guide')!r}")
        driver.find_element(By.ID, "guide-note").send_keys("後で")
        driver.find_element(By.CSS_SELECTOR, "#guide-marks [data-mark=onHold]").click()
        passed = seconds_until(lambda: text(driver, "guide-relay") == "", 2.0)
        check(passed is not None, "保留 set on the page passes the device over")
        confirmed = seconds_until(lambda: text(driver, "marked") == "保留を記録しました: 0006 シリンダA 前進 → 保留（後で）", 2.0)
        check(confirmed is not None, f"the page shows what the PC recorded: {text(driver, 'marked')!r}")
        mark = window.ask("mark 6")
        check(mark == "保留|保留|後で|山田", f"the mark is recorded under the phone's name: {mark}")
        driver.find_element(By.ID, "progress").click()
        held = driver.find_element(By.CSS_SELECTOR, "#unchecked-list li").text.split("\n")
        check(held == ["0006", "保留", "シリンダA 前進", "後で"], f"the list shows the device held, with its note: {held}")
        driver.find_element(By.ID, "progress").click()

        driver.find_element(By.ID, "progress").click()
        driver.find_element(By.CSS_SELECTOR, "#unchecked-list li").click()
        picked = seconds_until(lambda: text(driver, "guide-relay") == "0006", 2.0)
        check(picked is not None, "a tap in the unchecked list brings the held device up")
        for command, shown in (("on 6", "OFF を待っています"), ("off 6", "全デバイス確認済み: NG 0 / 保留 0")):
            window.command(command)
            took = seconds_until(lambda: text(driver, "guide-waiting") == shown, 2.0)
            check(took is not None, f"after '{command}' the page shows {shown!r} ({text(driver, 'guide-waiting')!r})")
        check(text(driver, "guide-done") == "済: 0006 シリンダA 前進", f"and 0006 済: {text(driver, 'guide-done')!r}")
        check(window.ask("mark 6").startswith("済|"), "the checklist has it 済")
    finally:
        browser.close()


def done_device_marked_ng_and_the_end_of_the_list(window):
    """A second phone picks the name the check knows; a device that became 済 by itself is
    marked NG from the list of devices done last, the PC's answer shows, and the end of the
    list says what remains."""
    browser = Browser()
    try:
        driver = browser.driver
        driver.get(window.url)
        offered = seconds_until(lambda: [b.text for b in driver.find_elements(By.CSS_SELECTOR, "#name-choices button")]
                                == ["山田"], 2.0)
        check(offered is not None, "the page offers the name the check knows")
        driver.find_element(By.CSS_SELECTOR, "#name-choices button").click()
        named = seconds_until(lambda: text(driver, "phone-label") == "この端末の名前: 山田", 2.0)
        check(named is not None, "a tap on it names the phone")
        check(text(driver, "guide-waiting") == "全デバイス確認済み: NG 0 / 保留 0",
              f"every device 済: the page says so ({text(driver, 'guide-waiting')!r})")
        done = [item.text.split("\n")[0] for item in driver.find_elements(By.CSS_SELECTOR, "#done-list li")]
        check(done == ["0006", "0005"], f"the devices done last, newest first: {done}")

        driver.find_element(By.CSS_SELECTOR, "#done-list li[data-relay='0005']").click()
        check(text(driver, "done-device") == "0005 原点センサ", f"a tap offers NG for it: {text(driver, 'done-device')!r}")
        driver.find_element(By.ID, "done-note").send_keys("0006 と短絡")
        driver.find_element(By.CSS_SELECTOR, "#done-mark button[type=submit]").click()
        confirmed = seconds_until(lambda: text(driver, "marked") == "NGを記録しました: 0005 原点センサ → NG（0006 と短絡）", 2.0)
        check(confirmed is not None, f"the PC's answer shows: {text(driver, 'marked')!r}")
        mark = window.ask("mark 5")
        check(mark == "NG|NG|0006 と短絡|山田", f"the 済 device is NG in the checklist: {mark}")
        ended = seconds_until(lambda: text(driver, "guide-waiting") == "全デバイス確認済み: NG 1 / 保留 0", 2.0)
        check(ended is not None, f"the end of the list counts it ({text(driver, 'guide-waiting')!r})")
        done = [item.text.split("\n")[0] for item in driver.find_elements(By.CSS_SELECTOR, "#done-list li")]
        check(done == ["0006"], f"and it leaves the devices done: {done}")
    finally:
        browser.close()


def class_of(driver, element_id):
    return driver.find_element(By.ID, element_id).get_attribute("class")


def page_shows_a_stopped_monitor_at_once(window):
    browser = Browser()
    try:
        driver = browser.driver
        driver.get(window.url)
        running = seconds_until(lambda: class_of(driver, "monitor") == "monitoring")
        check(running is not None, f"the page says the PC is monitoring ({text(driver, 'monitor')})")
        check("0000-0915" in text(driver, "watched") and "2 点: 0005-0006" in text(driver, "watched"),
              f"and which relays it watches: {text(driver, 'watched')}")
        driver.execute_script("window.vibrations = []; navigator.vibrate = (p) => window.vibrations.push(p) > 0;")
        window.command("drop")
        stopped = seconds_until(lambda: class_of(driver, "monitor") == "stopped")
        check(stopped is not None and stopped <= 1.0, f"the PLC vanished: the page shows it stopped within 1 s "
              f"(took {stopped})")
        check(text(driver, "monitor-state") == "監視停止" and "PLC" in text(driver, "monitor-reason"),
              f"in words, with the reason: {text(driver, 'monitor')}")
        check("halted" in driver.find_element(By.TAG_NAME, "body").get_attribute("class"), "in red")
        check(driver.execute_script("return window.vibrations.length") == 1, "and the phone vibrates once")
        window.command("relink")
        back = seconds_until(lambda: class_of(driver, "monitor") == "monitoring", 2.0)
        check(back is not None, f"the page shows monitoring again once the PLC reads (took {back})")
    finally:
        browser.close()


def page_forgets_what_it_showed_when_the_program_goes(binary):
    window = WindowProgram(binary, "--comment", "0005=原点センサ")
    browser = Browser()
    try:
        driver = browser.driver
        driver.get(window.url)
        window.command("on 5")
        shown = seconds_until(lambda: text(driver, "relay") == "0005" and text(driver, "progress") == "確認済み 0 / 1")
        check(shown is not None, "the page shows the last change and the count")
        driver.find_element(By.ID, "next-check").click()
        check(seconds_until(lambda: text(driver, "guide-relay") == "0005", 2.0) is not None, "the guide awaits 0005")
        window.close()
        cleared = seconds_until(lambda: text(driver, "relay") == "----" and "0 / 1" not in text(driver, "progress"))
        check(cleared is not None and cleared <= 2.0,
              f"with the program gone it shows neither any longer (took {cleared}): {text(driver, 'progress')}")
        check(class_of(driver, "monitor") == "unknown", "and does not claim the PC monitors")
        check(not driver.find_element(By.ID, "guide-marks").is_displayed(), "nor offers marks that would go nowhere")
        driver.find_element(By.ID, "next-check").click()
        check("PC とつながっていないため送れませんでした" in text(driver, "refused"),
              f"a tap without the PC is refused on the page: {text(driver, 'refused')!r}")
    finally:
        browser.close()
        window.close()


def a_mark_the_pc_never_answered_is_named(binary):
    """A mark sent as the PC stops answering is not lost unseen: when the link goes, the page
    names it as perhaps not received."""
    window = WindowProgram(binary, "--comment", "0005=原点センサ")
    browser = Browser()
    try:
        driver = browser.driver
        driver.get(window.url)
        check(seconds_until(lambda: driver.find_element(By.ID, "name-form").is_displayed()) is not None,
              "the page asks for the phone's name")
        driver.find_element(By.ID, "phone-name").send_keys("山田")
        driver.find_element(By.CSS_SELECTOR, "#name-form button[type=submit]").click()
        check(seconds_until(lambda: text(driver, "phone-label") != "", 2.0) is not None, "the phone is named")
        driver.find_element(By.ID, "next-check").click()
        check(seconds_until(lambda: text(driver, "guide-relay") == "0005", 2.0) is not None, "the guide awaits 0005")
        os.kill(window.process.pid, signal.SIGSTOP)
        driver.find_element(By.CSS_SELECTOR, "#guide-marks [data-mark=failed]").click()
        os.kill(window.process.pid, signal.SIGKILL)
        window.process.wait()
        named = seconds_until(lambda: "0005 のNGは PC に届いたか分かりません" in text(driver, "refused"), 5.0)
        check(named is not None, f"the unanswered mark is named on the page: {text(driver, 'refused')!r}")
    finally:
        browser.close()
        window.close()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def paired_page_comes_back_after_a_restart(binary):
    port = str(free_port())
    with tempfile.TemporaryDirectory(prefix="orvanel-data-") as data:
        window = WindowProgram(binary, "--port", port, "--data", data)
        browser = Browser()
        try:
            driver = browser.driver
            driver.get(window.url)
            check(seconds_until(lambda: text(driver, "link") == "接続中") is not None, "the page connects")
            window.close()
            check(seconds_until(lambda: text(driver, "link") != "接続中") is not None,
                  "the page sees the program gone")
            window = WindowProgram(binary, "--port", port, "--data", data)
            back = seconds_until(lambda: text(driver, "link") == "接続中", 15.0)
            check(back is not None, f"the page reconnects by itself after the restart (took {back})")
            check(not driver.find_element(By.ID, "unpaired").is_displayed(), "and asks for no new scan")

            # A run that does not know the phone answers 403; the page says to scan again but
            # goes on asking, and comes back once a run knows it again.
            window.close()
            with tempfile.TemporaryDirectory(prefix="orvanel-other-") as other:
                window = WindowProgram(binary, "--port", port, "--data", other)
                told = seconds_until(lambda: driver.find_element(By.ID, "unpaired").is_displayed(), 15.0)
                check(told is not None, f"a run without the pairing: the page asks for a new scan (took {told})")
                window.close()
            window = WindowProgram(binary, "--port", port, "--data", data)
            back = seconds_until(lambda: text(driver, "link") == "接続中", 30.0)
            check(back is not None, f"and comes back by itself when let in again (took {back})")
            check(not driver.find_element(By.ID, "unpaired").is_displayed(), "the request to scan is gone")
        finally:
            browser.close()
            window.close()


def main():
    window = WindowProgram(sys.argv[1], "--comment", "0005=原点センサ", "--comment", "0006=シリンダA 前進")
    try:
        paired_page_follows_the_plc(window)
        unpaired_page_shows_nothing(window)
        guided_check_and_marks_from_the_page(window)
        done_device_marked_ng_and_the_end_of_the_list(window)
        page_shows_a_stopped_monitor_at_once(window)
        page_shows_a_chattering_device(window)
    finally:
        window.close()
    page_forgets_what_it_showed_when_the_program_goes(sys.argv[1])
    a_mark_the_pc_never_answered_is_named(sys.argv[1])
    paired_page_comes_back_after_a_restart(sys.argv[1])
    return outcome()


if __name__ == "__main__":
    run_tests(main)
