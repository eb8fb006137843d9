"""A language in another code page under Wine: a Russian setup (code page 1251) installed quietly
on a system whose ANSI code page is 1251, into a folder with a Cyrillic name, with a Cyrillic file
name and registry value; the names and data arrive as the project wrote them."""
import os
import unittest

from install_support import InstallTestCase

KEY = "Software\\TovraE2E\\Кодировка"
RUSSIAN_LOCALE = {"LANG": "ru_RU.UTF-8", "LC_ALL": "ru_RU.UTF-8"}


class CodePages(InstallTestCase):
    session_name = "e2e-code-pages"

    @classmethod
    def setUpClass(cls):
        # Wine takes its ANSI code page from the locale it starts in: the session's server and
        # programs all run in Russian.
        saved = {name: os.environ.get(name) for name in RUSSIAN_LOCALE}
        os.environ.update(RUSSIAN_LOCALE)
        try:
            super().setUpClass()
        finally:
            for name, value in saved.items():
                if value is None:
                    os.environ.pop(name, None)
                else:
                    os.environ[name] = value

    def tearDown(self):
        self.reg("delete", "HKCU\\Software\\TovraE2E", "/f")

    def test_russian_setup_installs_cyrillic_names_and_values(self):
        code, out = self.reg("query", r"HKLM\System\CurrentControlSet\Control\Nls\CodePage", "/v", "ACP")
        if code != 0 or "1251" not in out:
            self.skipTest("Wine does not run in code page 1251 here (ru_RU.UTF-8 locale missing?)")
        setup = self.build("russian", files={"a.txt": b"content\n"}, language={
            "name": "Русский", "codepage": 1251, "language_id": 0x0419, "title": "Пример",
        }, entries=[{"source": "a.txt", "destination": "Папка\\файл.txt"}], tables={"registry": [
            {"root": "HKCU", "key": KEY, "value": "Имя", "data": "Значение"},
        ]})
        info = self.inspect(setup)
        self.assertEqual(info["languages"][0]["code_page"], 1251)
        self.assertEqual(info["languages"][0]["language_id"], 0x0419)

        target = setup.target_windows + "\\Установка"
        code = self.session.run([setup.path, "/Q", "/D=" + target], timeout=120)
        self.assertEqual(code, 0)
        installed = os.path.join(setup.target, "Установка", "Папка", "файл.txt")
        self.assertContent(installed, b"content\n")
        # reg.exe's output into a file: UTF-8 from Wine in a UTF-8 locale, else a Russian code page.
        code, out = self.reg("query", "HKCU\\" + KEY, "/v", "Имя")
        self.assertEqual(code, 0, out)
        readings = [out.encode("latin-1").decode(encoding, errors="replace")
                    for encoding in ("utf-8", "cp1251", "cp866")]
        self.assertTrue(any("Имя" in text and "Значение" in text for text in readings), readings[0])


if __name__ == "__main__":
    unittest.main()
