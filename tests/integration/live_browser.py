"""Helpers shared by the phone view's browser tests and its screenshots: the window program
with its phone view, headless chromium driven by selenium, and the tests' checks."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
PHONE_SIZE = (390, 844)

failures = []


def check(condition, what):
    print(("ok: " if condition else "FAILED: ") + what)
    if not condition:
        failures.append(what)


def outcome():
    """Prints the tests' outcome and returns the exit code."""
    print(f"{len(failures)} failed" if failures else "all passed")
    return 1 if failures else 0


def run_tests(main):
    """Ends the script with what main returns; a program that could not start fails it."""
    try:
        sys.exit(main())
    except RuntimeError as error:
        print(f"FAILED: {error}")
        sys.exit(1)


def text(driver, element_id):
    return driver.find_element(By.ID, element_id).text


def seconds_until(condition, limit=5.0):
    """Seconds until the condition holds, or None when it does not within the limit."""
    start = time.monotonic()
    while time.monotonic() - start < limit:
        if condition():
            return time.monotonic() - start
        time.sleep(0.01)
    return None


class WindowProgram:
    """live_page_window: the real window serving the phone view, OPEN pressed."""

    def __init__(self, binary, *arguments):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        self.process = subprocess.Popen([binary, *arguments], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, env=env)
        first = self.process.stdout.readline().strip()
        if not first.startswith("serving "):
            self.close()
            raise RuntimeError(f"the window program did not serve: {first!r}")
        self.url = first.split(" ", 1)[1]
        self.base = self.url.split("?", 1)[0]
        ready = self.process.stdout.readline().strip()
        if ready != "ready":
            self.close()
            raise RuntimeError(f"the window program is not ready: {ready!r}")

    def command(self, line):
        answer = self.ask(line)
        if answer != "ok":
            raise RuntimeError(f"{line!r} answered {answer!r}")

    def ask(self, line):
        """The program's answer to a command, as it wrote it."""
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().strip()

    def close(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.flush()
                self.process.wait(timeout=5)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()


class Browser:
    """Headless chromium at a phone's size with a profile of its own, off every network
    service of its maker."""

    def __init__(self, size=PHONE_SIZE):
        for program in (CHROMIUM, CHROMEDRIVER):
            if not os.access(program, os.X_OK):
                raise RuntimeError(f"{program} is missing: scripts/setup installs chromium and chromium-driver")
        self.profile = tempfile.mkdtemp(prefix="orvanel-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                         "--disable-background-networking", "--disable-component-update", "--disable-sync",
                         "--no-first-run", "--hide-scrollbars", f"--user-data-dir={self.profile}",
                         f"--window-size={size[0]},{size[1]}"):
            options.add_argument(argument)
        try:
            self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        except WebDriverException as error:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise RuntimeError(f"chromium did not start: {error.msg}") from error
        # A headless window has a least width of its own; the page sees a phone's screen.
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": size[0], "height": size[1], "deviceScaleFactor": 1, "mobile": True})

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
