#!/usr/bin/python3
"""Outputs switched from the phone in a real browser (headless chromium): with the PC's
output tests enabled, the awaited output held with the page's button is ON in the simulated
PLC while the button is held and OFF after it is let go; a pulse is ON, then OFF by itself;
an output the PLC program holds OFF is reported as overwritten; a browser closed while
holding lets the output return.

Usage: live_outputs_test.py PATH/TO/live_page_window
"""
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

sys.path.insert(0, __import__("os").path.dirname(__file__))
from live_browser import Browser, WindowProgram, check, outcome, run_tests, seconds_until, text  # noqa: E402

def awaiting(driver, relay):
    """Whether the guide awaits the output with its buttons shown."""
    return text(driver, "guide-relay") == relay and driver.find_element(By.ID, "output-controls").is_displayed()


def named_page_at_the_output(window, relay):
    """A page paired, named, with the guide at an output of the list."""
    browser = Browser()
    driver = browser.driver
    driver.get(window.url)
    check(seconds_until(lambda: text(driver, "link") == "接続中") is not None, "the page connects")
    seconds_until(lambda: driver.find_element(By.ID, "name-form").is_displayed(), 2.0)
    if driver.find_element(By.ID, "name-form").is_displayed():
        driver.find_element(By.ID, "phone-name").send_keys("山田")
        driver.find_element(By.CSS_SELECTOR, "#name-form button[type=submit]").click()
    # A tap in the unchecked list brings the output up.
    driver.find_element(By.ID, "progress").click()
    seconds_until(lambda: relay in text(driver, "unchecked-list"), 3.0)
    for item in driver.find_elements(By.CSS_SELECTOR, "#unchecked-list li"):
        if item.find_element(By.CSS_SELECTOR, ".relay").text == relay:
            item.click()
            break
    shown = seconds_until(lambda: awaiting(driver, relay), 3.0)
    check(shown is not None, f"the output's buttons show for the awaited output {relay}: {text(driver, 'guide')!r}")
    return browser


def held_output_is_on_until_let_go(window):
    browser = named_page_at_the_output(window, "0500")
    try:
        driver = browser.driver
        check("出力テスト有効（確認者: 検査員）" in text(driver, "outputs-state"),
              f"the page says in red who enabled the tests: {text(driver, 'outputs-state')!r}")
        button = driver.find_element(By.ID, "output-hold")
        ActionChains(driver).click_and_hold(button).perform()
        on = seconds_until(lambda: window.ask("get 500") == "1", 3.0)
        check(on is not None, "held, the output is ON in the simulator")
        time.sleep(1.0)
        check(window.ask("get 500") == "1", "and stays ON while the button is held (the page keeps it alive)")
        ActionChains(driver).release(button).perform()
        off = seconds_until(lambda: window.ask("get 500") == "0", 3.0)
        check(off is not None, "let go, the output is OFF again")

        # Seen ON and OFF, the output is checked, and the guide moves on to the next one.
        check(seconds_until(lambda: awaiting(driver, "0501"), 3.0) is not None, "the guide moves on to 0501")
        driver.find_element(By.ID, "output-pulse").click()
        pulsed = seconds_until(lambda: window.ask("get 501") == "1", 3.0)
        ended = seconds_until(lambda: window.ask("get 501") == "0", 3.0)
        check(pulsed is not None and ended is not None, "a pulse is ON, then OFF by itself")

        check(seconds_until(lambda: awaiting(driver, "0502"), 3.0) is not None, "the guide moves on to 0502")
        window.command("force 502 0")
        ActionChains(driver).click_and_hold(button).perform()
        told = seconds_until(lambda: "PLC プログラムが出力を上書きしています" in text(driver, "output-result"), 3.0)
        check(told is not None, f"an output the program holds is reported: {text(driver, 'output-result')!r}")
        ActionChains(driver).release(button).perform()
        window.command("release 502")
    finally:
        browser.close()


def closed_browser_returns_the_output(window):
    browser = named_page_at_the_output(window, "0502")
    try:
        ActionChains(browser.driver).click_and_hold(browser.driver.find_element(By.ID, "output-hold")).perform()
        check(seconds_until(lambda: window.ask("get 502") == "1", 3.0) is not None, "held again")
    finally:
        browser.close()
    # How soon is the benchmark's to say (bench/OutputRelease_bench); here only that it does.
    check(seconds_until(lambda: window.ask("get 502") == "0", 5.0) is not None,
          "the browser closed while holding, the output returns")


def main():
    window = WindowProgram(sys.argv[1], "--comment", "0500=バルブ1 前進", "--comment", "0501=ランプ",
                           "--comment", "0502=ブザー", "--comment", "0001=バルブ1 前進端")
    try:
        window.command("outputs 検査員 0500-0502")
        held_output_is_on_until_let_go(window)
        closed_browser_returns_the_output(window)
    finally:
        window.close()
    return outcome()


if __name__ == "__main__":
    run_tests(main)
