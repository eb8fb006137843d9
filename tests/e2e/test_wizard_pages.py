"""Walking the wizard with Back and Next: the first page without Back, the agreement's accept and
decline, the information page's Next caption, the confirmation's folder, and the language page
switching every text at once while the banner waits for the next page."""
import json
import unittest

from wizard_support import (ACCEPT, BACK, BANNER_SUBTITLE, BANNER_TITLE, CANCEL, DECLINE, FIRST_LANGUAGE,
                            NEXT, TEXT1, WizardTestCase)

PAGES = '["welcome", "information", "agreement", "confirmation", "language", "finish"]'

# Every text the tests look at is the project's own, so the default texts can change freely.
# German leaves text 1/3 empty: its information page keeps the ordinary Next caption.
WALK = '''
[setup]
name = "Walk"

[[language]]
name = "English"
title = "Walk"
default_folder = 'C:\\Games\\'
pages = %(pages)s
[language.texts]
messages = { 0 = "Walk Setup" }
buttons = { 0 = "< Back", 1 = "Next >", 2 = "Cancel", 3 = "Install" }
welcome = { 2 = "Welcome page" }
information = { 0 = "Read me", 2 = "Information page", 3 = "I have read it" }
agreement = { 0 = "License", 2 = "Agreement page", 4 = "I accept", 5 = "I decline" }
confirmation = { 0 = "Ready", 2 = "Confirmation page", 3 = "Install into [%%s] now" }
language = { 0 = "Language", 1 = "Choose a language", 2 = "Language page" }
finish = { 2 = "Finish page" }

[[language]]
name = "Deutsch"
title = "Walk"
default_folder = 'C:\\Spiele\\'
pages = %(pages)s
[language.texts]
messages = { 0 = "Lauf-Installation" }
buttons = { 0 = "< Zurück", 1 = "Weiter >", 2 = "Abbrechen", 3 = "Installieren" }
welcome = { 2 = "Willkommensseite" }
information = { 0 = "Lies mich", 2 = "Informationsseite", 3 = "" }
agreement = { 0 = "Lizenz", 2 = "Lizenzseite", 4 = "Ich stimme zu", 5 = "Ich lehne ab" }
confirmation = { 0 = "Bereit", 2 = "Zusammenfassung", 3 = "Installieren nach [%%s] jetzt" }
language = { 0 = "Sprache", 1 = "Wählen Sie eine Sprache", 2 = "Sprachseite" }
finish = { 2 = "Abschlussseite" }
''' % {"pages": PAGES}


# Three languages, the second preset as the current one.
THREE = '''
[setup]
name = "Three"
preset = { language = 1 }
%s
''' % "".join('''
[[language]]
name = "%s"
pages = ["language", "finish"]
[language.texts]
messages = { 0 = "%s" }
buttons = { 0 = "%s", 1 = "%s", 2 = "%s" }
language = { 0 = "%s", 2 = "%s" }
''' % texts for texts in [
    ("English", "Setup", "< Back", "Next >", "Cancel", "Language", "Language page"),
    ("Deutsch", "Installation", "< Zurück", "Weiter >", "Abbrechen", "Sprache", "Sprachseite"),
    ("Français", "Installation FR", "< Précédent", "Suivant >", "Annuler", "Langue", "Page de langue"),
])


# A licence much longer than its box, with formats down to its last line.
LICENCE = "\n".join("<b>%d.</b> The licensee may copy and distribute line %d." % (n, n) for n in range(300))
LICENCE += "\nSee the <link=notices.htm>notices</link>."
LONG_LICENCE = '''
[setup]
name = "Licence"

[[language]]
pages = ["agreement", "finish"]
[language.texts]
agreement = { 2 = "Agreement page", 3 = %s }
''' % json.dumps(LICENCE)


class WizardPages(WizardTestCase):
    session_name = "e2e-wizard-pages"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.walk = cls.build("walk", WALK)
        cls.three = cls.build("three", THREE)
        cls.long_licence = cls.build("licence", LONG_LICENCE)

    def buttons(self, s):
        """Handles of the states and captions of Back, Next and Cancel."""
        return [(s.enabled("setup", b), s.text("setup", b)) for b in (BACK, NEXT, CANCEL)]

    @staticmethod
    def read(r, handles):
        return [(r.value(enabled) == "1", r.value(text)) for enabled, text in handles]

    def test_back_and_next_walk_the_sequence(self):
        s = self.started(self.walk, first_page="Welcome page")
        on_welcome = self.buttons(s)
        s.click("setup", NEXT)
        s.wait_page("setup", "Information page")
        on_information = self.buttons(s)
        s.click("setup", BACK)
        s.wait_page("setup", "Welcome page")
        back_on_welcome = s.enabled("setup", BACK)
        s.click("setup", NEXT)
        s.wait_page("setup", "Information page")
        s.click("setup", NEXT)

        # Agreement: Next follows accept and decline; every visit starts with decline.
        s.wait_page("setup", "Agreement page")
        first_visit = (s.checked("setup", ACCEPT), s.checked("setup", DECLINE), s.enabled("setup", NEXT))
        accept_caption = s.text("setup", ACCEPT)
        s.click("setup", ACCEPT)
        s.wait_enabled("setup", NEXT, True)
        s.click("setup", DECLINE)
        s.wait_enabled("setup", NEXT, False)
        s.click("setup", ACCEPT)
        s.wait_enabled("setup", NEXT, True)
        s.click("setup", BACK)
        s.wait_page("setup", "Information page")
        s.click("setup", NEXT)
        s.wait_page("setup", "Agreement page")
        second_visit = (s.checked("setup", ACCEPT), s.checked("setup", DECLINE), s.enabled("setup", NEXT))
        s.click("setup", ACCEPT)
        s.wait_enabled("setup", NEXT, True)
        s.click("setup", NEXT)

        s.wait_page("setup", "Confirmation page")
        folder_text = s.text("setup", TEXT1)
        on_confirmation = self.buttons(s)
        title = s.text("setup", BANNER_TITLE)
        s.click("setup", NEXT)
        s.wait_page("setup", "Language page")
        on_language = self.buttons(s)
        s.click("setup", NEXT)
        s.wait_page("setup", "Finish page")
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        r = self.run_script(s)

        self.assertEqual(self.read(r, on_welcome), [(False, "< Back"), (True, "Next >"), (True, "Cancel")])
        self.assertEqual(self.read(r, on_information),
                         [(True, "< Back"), (True, "I have read it"), (True, "Cancel")])
        self.assertEqual(r.value(back_on_welcome), "0", "Back is disabled again on the first page")
        self.assertEqual([r.value(h) for h in first_visit], ["0", "1", "0"])
        self.assertEqual([r.value(h) for h in second_visit], ["0", "1", "0"], "decline is chosen afresh")
        self.assertEqual(r.value(accept_caption), "I accept")
        self.assertEqual(r.value(folder_text), "Install into [C:\\Games] now")
        self.assertEqual(r.value(title), "Ready")
        self.assertEqual(self.read(r, on_confirmation),
                         [(True, "< Back"), (True, "Install"), (True, "Cancel")])
        self.assertEqual(self.read(r, on_language), [(True, "< Back"), (True, "Next >"), (True, "Cancel")])
        self.assertEqual(r.exit_code(code), 0)

    def test_a_long_licence_opens_at_its_start(self):
        s = self.started(self.long_licence, first_page="Agreement page")
        view = s.view("setup", TEXT1)
        code = s.close("setup")
        r = self.run_script(s)
        self.assertEqual(r.value(view), "0,0,0", "first visible line 0, nothing selected, caret at the start")
        self.assertEqual(r.exit_code(code), 0)

    def test_language_page_switches_every_text_at_once(self):
        s = self.started(self.walk, first_page="Welcome page")
        for page in ["Information page", "Agreement page"]:
            s.click("setup", NEXT)
            s.wait_page("setup", page)
        s.click("setup", ACCEPT)
        s.wait_enabled("setup", NEXT, True)
        s.click("setup", NEXT)
        s.wait_page("setup", "Confirmation page")
        s.click("setup", NEXT)
        s.wait_page("setup", "Language page")
        english_checked = (s.checked("setup", FIRST_LANGUAGE), s.checked("setup", FIRST_LANGUAGE + 1))
        names = (s.text("setup", FIRST_LANGUAGE), s.text("setup", FIRST_LANGUAGE + 1))

        s.click("setup", FIRST_LANGUAGE + 1)
        s.wait_page("setup", "Sprachseite")
        caption = s.caption("setup")
        buttons = self.buttons(s)
        banner = (s.text("setup", BANNER_TITLE), s.text("setup", BANNER_SUBTITLE))

        # Every page shown from now on is German, its banner included.
        s.click("setup", BACK)
        s.wait_page("setup", "Zusammenfassung")
        confirmation_title = s.text("setup", BANNER_TITLE)
        folder_text = s.text("setup", TEXT1)
        install = s.text("setup", NEXT)
        s.click("setup", BACK)
        s.wait_page("setup", "Lizenzseite")
        s.click("setup", BACK)
        s.wait_page("setup", "Informationsseite")
        plain_next = s.text("setup", NEXT)
        s.click("setup", NEXT)
        s.wait_page("setup", "Lizenzseite")
        s.click("setup", ACCEPT)
        s.wait_enabled("setup", NEXT, True)
        s.click("setup", NEXT)
        s.wait_page("setup", "Zusammenfassung")
        s.click("setup", NEXT)
        s.wait_page("setup", "Sprachseite")
        banner_later = (s.text("setup", BANNER_TITLE), s.text("setup", BANNER_SUBTITLE))
        german_checked = s.checked("setup", FIRST_LANGUAGE + 1)

        # And back to English, with its own folder.
        s.click("setup", FIRST_LANGUAGE)
        s.wait_page("setup", "Language page")
        caption_back = s.caption("setup")
        s.click("setup", BACK)
        s.wait_page("setup", "Confirmation page")
        folder_back = s.text("setup", TEXT1)
        s.click("setup", NEXT)
        s.wait_page("setup", "Language page")
        s.click("setup", NEXT)
        s.wait_page("setup", "Finish page")
        s.click("setup", NEXT)
        code = s.wait_exit("setup")
        r = self.run_script(s)

        self.assertEqual([r.value(h) for h in english_checked], ["1", "0"])
        self.assertEqual([r.value(h) for h in names], ["English", "Deutsch"])
        self.assertEqual(r.value(caption), "Lauf-Installation")
        self.assertEqual(self.read(r, buttons),
                         [(True, "< Zurück"), (True, "Weiter >"), (True, "Abbrechen")])
        self.assertEqual([r.value(h) for h in banner], ["Language", "Choose a language"],
                         "the banner keeps its texts until the next page")
        self.assertEqual(r.value(confirmation_title), "Bereit")
        self.assertEqual(r.value(folder_text), "Installieren nach [C:\\Spiele] jetzt")
        self.assertEqual(r.value(install), "Installieren")
        self.assertEqual(r.value(plain_next), "Weiter >", "an empty text 1/3 leaves the Next caption alone")
        self.assertEqual([r.value(h) for h in banner_later], ["Sprache", "Wählen Sie eine Sprache"])
        self.assertEqual(r.value(german_checked), "1")
        self.assertEqual(r.value(caption_back), "Walk Setup")
        self.assertEqual(r.value(folder_back), "Install into [C:\\Games] now")
        self.assertEqual(r.exit_code(code), 0)

    def test_the_current_language_is_chosen_and_any_other_can_be(self):
        s = self.started(self.three, first_page="Sprachseite")
        checked = [s.checked("setup", FIRST_LANGUAGE + i) for i in range(3)]
        s.click("setup", FIRST_LANGUAGE + 2)
        s.wait_page("setup", "Page de langue")
        caption = s.caption("setup")
        buttons = self.buttons(s)
        banner = s.text("setup", BANNER_TITLE)
        code = s.close("setup")
        r = self.run_script(s)
        self.assertEqual([r.value(h) for h in checked], ["0", "1", "0"])
        self.assertEqual(r.value(caption), "Installation FR")
        self.assertEqual(self.read(r, buttons),
                         [(False, "< Précédent"), (True, "Suivant >"), (True, "Annuler")])
        self.assertEqual(r.value(banner), "Sprache")
        self.assertEqual(r.exit_code(code), 0)


if __name__ == "__main__":
    unittest.main()
