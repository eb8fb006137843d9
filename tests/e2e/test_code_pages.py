"""Languages in other code pages under Wine: a setup per language, built from a UTF-8 project,
installed quietly on a system whose ANSI code page is the language's, into a folder and a file
named in that language, with a registry value and a start-menu shortcut in that language; the
names and data arrive as the project wrote them. Each language runs in a Wine of its own locale."""
import os
import unittest

from e2e_support import locale_environment
from install_support import InstallTestCase

KEY_ROOT = "Software\\TovraE2E"


class CodePageInstall(InstallTestCase):
    """One language: its locale, code page and identifier, and the names it installs."""

    locale = code_page = oem_code_page = language_id = None
    name = title = folder = subfolder = file_name = key = value = data = shortcut = None

    @classmethod
    def setUpClass(cls):
        # Wine takes its ANSI code page from the locale it starts in: the session's server and
        # programs all run in it.
        with locale_environment(cls.locale):
            super().setUpClass()

    def tearDown(self):
        self.reg("delete", "HKCU\\" + KEY_ROOT, "/f")

    def test_installs_names_values_and_a_shortcut_of_its_language(self):
        code, out = self.reg("query", r"HKLM\System\CurrentControlSet\Control\Nls\CodePage", "/v", "ACP")
        if code != 0 or str(self.code_page) not in out:
            self.skipTest("Wine does not run in code page %d here (%s locale missing?)" % (self.code_page, self.locale))
        key = KEY_ROOT + "\\" + self.key
        setup = self.build(self.session_name, files={"a.txt": b"content\n"}, language={
            "name": self.name, "codepage": self.code_page, "language_id": self.language_id, "title": self.title,
        }, entries=[{"source": "a.txt", "destination": self.subfolder + "\\" + self.file_name,
                     "shortcut_folders": self.title, "shortcut_name": self.shortcut + ".lnk"}],
            tables={"registry": [{"root": "HKCU", "key": key, "value": self.value, "data": self.data}]})
        info = self.inspect(setup)
        self.assertEqual(info["languages"][0]["code_page"], self.code_page)
        self.assertEqual(info["languages"][0]["language_id"], self.language_id)

        code = self.session.run([setup.path, "/Q", "/D=" + setup.target_windows + "\\" + self.folder], timeout=120)
        self.assertEqual(code, 0)
        self.assertContent(os.path.join(setup.target, self.folder, self.subfolder, self.file_name), b"content\n")
        links = [os.path.join(base, name) for base, _, names in os.walk(self.session.drive_c("users"))
                 for name in names if name == self.shortcut + ".lnk"]
        self.assertEqual(len(links), 1, "one link named %s" % self.shortcut)
        self.assertEqual(os.path.basename(os.path.dirname(links[0])), self.title)
        # reg.exe writes its output into a file in the console's (OEM) code page.
        code, out = self.reg("query", "HKCU\\" + key, "/v", self.value)
        self.assertEqual(code, 0, out)
        readings = [out.encode("latin-1").decode(encoding, errors="replace")
                    for encoding in ("utf-8", "cp%d" % self.code_page, "cp%d" % self.oem_code_page)]
        self.assertTrue(any(self.value in text and self.data in text for text in readings), repr(out))


class Russian(CodePageInstall):
    session_name = "e2e-code-page-russian"
    locale, code_page, oem_code_page, language_id = "ru_RU.UTF-8", 1251, 866, 0x0419
    name, title, folder, subfolder, file_name = "Русский", "Пример", "Установка", "Папка", "файл.txt"
    key, value, data, shortcut = "Кодировка", "Имя", "Значение", "Ярлык"


class Polish(CodePageInstall):
    session_name = "e2e-code-page-polish"
    locale, code_page, oem_code_page, language_id = "pl_PL.UTF-8", 1250, 852, 0x0415
    name, title, folder, subfolder, file_name = "Polski", "Przykład", "Źródło", "Łódź", "żółw.txt"
    key, value, data, shortcut = "Ustawienia", "Ścieżka", "Gęś", "Skrót"


class ChineseSimplified(CodePageInstall):
    session_name = "e2e-code-page-chinese"
    locale, code_page, oem_code_page, language_id = "zh_CN.UTF-8", 936, 936, 0x0804
    name, title, folder, subfolder, file_name = "简体中文", "示例", "安装", "文件夹", "文件.txt"
    key, value, data, shortcut = "设置", "名称", "数值", "快捷方式"


class Korean(CodePageInstall):
    session_name = "e2e-code-page-korean"
    locale, code_page, oem_code_page, language_id = "ko_KR.UTF-8", 949, 949, 0x0412
    name, title, folder, subfolder, file_name = "한국어", "예제", "설치", "폴더", "파일.txt"
    key, value, data, shortcut = "설정", "이름", "값", "바로 가기"


del CodePageInstall  # the shared part: unittest would otherwise collect it as a group of its own

if __name__ == "__main__":
    unittest.main()
