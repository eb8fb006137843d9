// The default Korean texts, text for text as the English set (see texts_english.cpp).
#include "builder/default_texts.h"

namespace {

// This list has six entries in the shared order. The two literals of the fourth entry merge into
// one string. The "을(를)" form covers both Korean object particles, so the sentence reads correctly
// whatever sound the substituted title ends with.
const char* const kWelcome[] = {
    "{title} 설치 마법사 시작",
    "이 마법사는 컴퓨터에 {title}을(를) 설치합니다.",
    "<fontsize=12><b>{title} 설치 마법사 시작</b></font>",
    "이 마법사는 {title} 설치 과정을 안내합니다.\n\n"
    "계속하기 전에 다른 모든 프로그램을 닫는 것이 좋습니다.",
    "계속하려면 [다음]을, 설치 프로그램을 끝내려면 [취소]를 클릭하십시오.",
    "",
};

// Three empty strings pad this list to six entries so that its length matches the other sets.
const char* const kInformation[] = {
    "정보",
    "계속하기 전에 다음 중요한 정보를 읽어 주십시오.",
    "{title}에 대한 정보를 다 읽었으면 [다음]을 클릭하여 계속하십시오.",
    "",
    "",
    "",
};

// Korean labels carry the access key as a Latin letter in parentheses, such as "(&A)" and "(&D)",
// because the Hangul text itself offers no Latin letter to mark.
const char* const kAgreement[] = {
    "사용권 계약",
    "다음 사용권 계약을 주의 깊게 읽어 주십시오.",
    "{title}을(를) 설치하려면 이 계약의 조건에 동의해야 합니다.",
    "{title}의 사용권 계약이 여기에 표시됩니다.",
    "계약에 동의합니다(&A)",
    "계약에 동의하지 않습니다(&D)",
};

// There are nine entries; the third is split over two literals. The last, "%d MB", formats one
// int.
const char* const kFolder[] = {
    "설치 위치 선택",
    "{title}을(를) 설치할 폴더를 선택하십시오.",
    "{title}을(를) 다음 폴더에 설치합니다. 다른 폴더에 설치하려면 폴더 "
    "이름을 입력하거나 단추를 클릭하여 폴더를 찾아보십시오.",
    "계속하려면 [다음]을 클릭하십시오.",
    "",
    "",
    "필요한 공간:",
    "사용 가능한 공간:",
    "%d MB",
};

// The fourth entry's "%s" takes the destination path, placed on an indented line after "\n".
const char* const kConfirmation[] = {
    "설치 준비 완료",
    "컴퓨터에 {title}을(를) 설치할 준비가 되었습니다.",
    "{title}을(를) 설치하는 데 필요한 정보가 모두 준비되었습니다.",
    "대상 폴더:\n    %s",
    "설치를 시작하려면 [설치]를, 설정을 검토하거나 변경하려면 [뒤로]를 클릭하십시오.",
    "",
};

// These are still six separate entries; placing two per source line does not change their order or
// count.
const char* const kProgress[] = {
    "설치 중",          "컴퓨터에 {title}을(를) 설치하는 동안 기다려 주십시오.",
    "설치 중:",         "{title}의 파일을 복사하고 있습니다.",
    "파일 다운로드 중", "필요한 파일을 다운로드하고 있습니다. 기다려 주십시오.",
};

// There are eleven entries. The sixth adds the failure reason after a line break through "%s", and
// the empty tenth entry keeps the eleventh in place.
const char* const kFinish[] = {
    "{title} 설치 완료",
    "설치가 끝났습니다.",
    "<fontsize=12><b>{title} 설치 완료</b></font>",
    "컴퓨터에 {title}을(를) 설치했습니다.",
    "설치 프로그램을 닫으려면 [다음]을 클릭하십시오.",
    "설치를 완료하지 못했습니다.\n%s",
    "설명서 보기(&V)",
    "{title} 실행(&L)",
    "{title} 설치를 완료하려면 컴퓨터를 다시 시작해야 합니다. 지금 다시 시작하시겠습니까?",
    "",
    "설치 프로그램이 컴퓨터에 적용한 변경 내용을 되돌렸습니다.",
};

// Messages are looked up by the index in each comment, so the order and count must not change. The
// "%s" entries take one string and entry 28 takes one int. "이(가)" and "을(를)" let the particle fit
// any substituted name.
const char* const kMessages[] = {
    /* 0 */ "{title} 설치",
    /* 1 */ "{title}을(를) 설치할 폴더를 선택하십시오:",
    /* 2 */ "",
    /* 3 */ "",
    /* 4 */ "폴더와 디스크 여유 공간을 확인하고 있습니다...",
    /* 5 */ "폴더 이름이 올바르지 않거나 폴더를 만들 수 없습니다. 다른 폴더를 선택하십시오.",
    /* 6 */ "",  // no question before the install folder is made
    /* 7 */ "설치에서 바꿔야 하는 파일 중 일부가 쓰기 금지되어 있습니다. 그래도 덮어쓰시겠습니까?",
    /* 8 */ "",
    /* 9 */ "",
    /* 10 */ "다른 프로그램에서 %s 파일을 사용하고 있습니다. 해당 프로그램을 닫고 다시 시도하십시오.",
    /* 11 */ "디스크 여유 공간이 부족하여 설치할 수 없습니다. 그래도 설치하시겠습니까?",
    /* 12 */ "메모리가 부족하여 설치를 완료할 수 없습니다.",
    /* 13 */ "설치를 중지하시겠습니까?",
    /* 14 */ "설치 프로그램을 끝내시겠습니까?",
    /* 15 */ "{title} 설치가 완료되지 않았습니다.",
    /* 16 */ "%s 파일을 열 수 없습니다.",
    /* 17 */ "%s 파일을 만들 수 없습니다.",
    /* 18 */ "%s 파일이 손상되었거나 읽을 수 없습니다.",
    /* 19 */ "%s 파일에 쓸 수 없습니다.",
    /* 20 */ "디스크가 가득 찼습니다.",
    /* 21 */ "%s 파일의 체크섬이 일치하지 않습니다. 설치 파일이 손상되었을 수 있습니다.",
    /* 22 */ "%s에 대한 액세스가 거부되었습니다.",
    /* 23 */ "업데이트됨",
    /* 24 */ "제거됨",
    /* 25 */ "설치됨",
    /* 26 */ "제거할 수 없음",
    /* 27 */ "바꿀 수 없음",
    /* 28 */ "디스크 %d을(를) 넣고 [확인]을 클릭하십시오.",
    /* 29 */ "컴퓨터에 있는 %s 파일이 설치하려는 파일보다 최신입니다. 그래도 바꾸시겠습니까?",
    /* 30 */ "컴퓨터에 있는 %s 파일의 언어가 설치하려는 파일과 다릅니다. 바꾸시겠습니까?",
    /* 31 */ "설치 데이터가 손상되었거나 불완전합니다. 설치 파일을 새로 받으십시오.",
    /* 32 */ "%s 파일의 데이터가 손상되었습니다. 그래도 계속하시겠습니까?",
    /* 33 */ "지금 %s을(를) 실행하시겠습니까?",
    /* 34 */ "지금 %s을(를) 여시겠습니까?",
    /* 35 */ "설치에 필요한 파일이 없습니다.",
};

// The seven button labels follow the fixed order. Access keys appear in parentheses after the
// Korean word.
const char* const kButtons[] = {
    "< 뒤로(&B)", "다음(&N) >", "취소", "설치(&I)", "", "취소", "다시 시작(&R)",
};

// This list has six entries: three texts and three empty placeholders.
const char* const kLanguage[] = {
    "설치 언어 선택",
    "설치하는 동안 사용할 언어를 선택하십시오.",
    "설치하는 동안 사용할 언어를 선택하십시오:",
    "",
    "",
    "",
};

// The uninstaller's texts (record 4660), by UninstallerText index.
const char* const kUninstaller[] = {
    "{title}",
    "{title} 및 모든 구성 요소를 제거하시겠습니까?",
    "{title}을(를) 제거하는 중...",
    "{title}이(가) 컴퓨터에서 제거되었습니다.",
    "{title}이(가) 제거되었습니다. 일부 파일은 Windows를 다시 시작할 때 제거됩니다.",
    "{title}이(가) 제거되었지만 일부 항목을 제거할 수 없었습니다. 직접 제거할 수 있습니다.",
    "{title}의 제거 로그가 손상되었습니다. 아무것도 제거되지 않았습니다.",
    "이 제거 프로그램으로 완료된 설치가 없으므로 제거할 항목이 없습니다.",
};
// The build fails unless this list has exactly kUninstallerTextCount entries.
static_assert(sizeof kUninstaller / sizeof *kUninstaller == kUninstallerTextCount,
              "one text for every index the uninstaller knows");

}  // namespace

// The fields are given by position. The fourth value here is 949, where the German and Italian
// sets shown use 1252. The page slots keep the shared order of thirteen.
const DefaultTextSet kKoreanTexts = {
    "Korean",
    "한국어",
    0x0412,
    949,
    {TextList(kWelcome),
     TextList(kInformation),
     TextList(kAgreement),
     TextList(kFolder),
     TextList(kConfirmation),
     TextList(kProgress),
     TextList(kFinish),
     TextList(kMessages),
     TextList(kButtons),
     {nullptr, 0},
     TextList(kLanguage),
     {nullptr, 0},
     {nullptr, 0}},
    TextList(kUninstaller),
};
