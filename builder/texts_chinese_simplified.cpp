// The default Simplified Chinese texts, text for text as the English set (see texts_english.cpp).
#include "builder/default_texts.h"

namespace {

// As in the English set, text 2 is the page's large title inside its font markup, since this page
// has no banner. Text 3 is two adjacent literals joined into one string, so the list holds six
// texts.
const char* const kWelcome[] = {
    "欢迎使用 {title} 安装向导",
    "本向导将在您的计算机上安装 {title}。",
    "<fontsize=12><b>欢迎使用 {title} 安装向导</b></font>",
    "本向导将引导您完成 {title} 的安装。\n\n"
    "建议您在继续之前关闭所有其他程序。",
    "单击“下一步”继续，或单击“取消”退出安装程序。",
    "",
};

// Text 3 stays empty because on this page it would also become the Next caption.
const char* const kInformation[] = {
    "信息", "继续之前，请阅读以下重要信息。", "阅读完有关 {title} 的信息后，请单击“下一步”继续。", "", "", "",
};

// Texts 4 and 5 take their access keys as Latin letters in parentheses, (&A) and (&D), because the
// Chinese captions have no Latin letter to mark.
const char* const kAgreement[] = {
    "许可协议",
    "请仔细阅读以下许可协议。",
    "您必须接受本协议的条款才能安装 {title}。",
    "{title} 的许可协议显示在此处。",
    "我接受协议(&A)",
    "我不接受协议(&D)",
};

// Text 8 is formatted with one integer, the size in megabytes, so "%d" stays its only conversion.
const char* const kFolder[] = {
    "选择安装位置",
    "选择要安装 {title} 的文件夹。",
    "安装程序将把 {title} 安装到以下文件夹。若要安装到其他文件夹，请输入文件夹名称，或单击按钮进行浏览。",
    "单击“下一步”继续。",
    "",
    "",
    "所需空间：",
    "可用空间：",
    "%d MB",
};

const char* const kConfirmation[] = {
    "准备安装",
    "安装程序已准备好在您的计算机上安装 {title}。",
    "安装程序已获得安装 {title} 所需的全部信息。",
    "目标文件夹：\n    %s",
    "单击“安装”开始安装，或单击“上一步”查看或更改设置。",
    "",
};

const char* const kProgress[] = {
    "正在安装",     "安装程序正在您的计算机上安装 {title}，请稍候。",
    "正在安装：",   "安装程序正在复制 {title} 的文件。",
    "正在下载文件", "安装程序正在下载所需的文件，请稍候。",
};

// Text 9 stays empty, since any text there makes every installation ask for a restart.
const char* const kFinish[] = {
    "{title} 安装完成",
    "安装程序已完成。",
    "<fontsize=12><b>{title} 安装完成</b></font>",
    "安装程序已在您的计算机上完成 {title} 的安装。",
    "单击“下一步”关闭安装程序。",
    "安装程序无法完成安装：\n%s",
    "查看文档(&V)",
    "运行 {title}(&L)",
    "要完成 {title} 的安装，安装程序必须重新启动您的计算机。是否立即重新启动？",
    "",
    "安装程序已撤消对您的计算机所做的更改。",
};

// Each "%s" here receives a file or folder name, and 28's "%d" receives the disk number; no text
// may add a second conversion.
const char* const kMessages[] = {
    /* 0 */ "{title} 安装程序",
    /* 1 */ "选择要安装 {title} 的文件夹：",
    /* 2 */ "",
    /* 3 */ "",
    /* 4 */ "正在检查文件夹和可用磁盘空间...",
    /* 5 */ "文件夹名称无效，或无法创建该文件夹。请选择其他文件夹。",
    /* 6 */ "",  // no question before the install folder is made
    /* 7 */ "安装程序必须替换的某些文件受写保护。是否仍要覆盖它们？",
    /* 8 */ "",
    /* 9 */ "",
    /* 10 */ "文件 %s 正被其他程序使用。请关闭该程序，然后重试。",
    /* 11 */ "磁盘可用空间不足，无法安装。是否仍要安装？",
    /* 12 */ "内存不足，无法完成安装。",
    /* 13 */ "确实要停止安装吗？",
    /* 14 */ "确实要退出安装程序吗？",
    /* 15 */ "{title} 的安装未完成。",
    /* 16 */ "无法打开文件 %s。",
    /* 17 */ "无法创建文件 %s。",
    /* 18 */ "文件 %s 已损坏或无法读取。",
    /* 19 */ "无法写入文件 %s。",
    /* 20 */ "磁盘已满。",
    /* 21 */ "文件 %s 的校验和不匹配。安装文件可能已损坏。",
    /* 22 */ "拒绝访问 %s。",
    /* 23 */ "已更新",
    /* 24 */ "已删除",
    /* 25 */ "已安装",
    /* 26 */ "无法删除",
    /* 27 */ "无法替换",
    /* 28 */ "请插入磁盘 %d，然后单击“确定”。",
    /* 29 */ "您计算机上的文件 %s 比安装程序要安装的文件新。是否仍要替换它？",
    /* 30 */ "您计算机上的文件 %s 与安装程序要安装的文件所用语言不同。是否替换它？",
    /* 31 */ "安装数据已损坏或不完整。请重新获取安装文件。",
    /* 32 */ "文件 %s 的数据已损坏。是否仍要继续？",
    /* 33 */ "是否立即运行 %s？",
    /* 34 */ "是否立即打开 %s？",
    /* 35 */ "缺少安装所需的文件。",
};

// Cancel appears at 2 and 5 without an access key, and 4 stays empty.
const char* const kButtons[] = {
    "< 上一步(&B)", "下一步(&N) >", "取消", "安装(&I)", "", "取消", "重新启动(&R)",
};

const char* const kLanguage[] = {
    "选择安装语言", "选择安装过程中要使用的语言。", "请选择安装过程中要使用的语言：", "", "", "",
};

// The uninstaller's texts (record 4660), by UninstallerText index.
const char* const kUninstaller[] = {
    "{title}",
    "确实要删除 {title} 及其所有组件吗？",
    "正在删除 {title}...",
    "已从您的计算机中删除 {title}。",
    "已删除 {title}。某些文件将在 Windows 重新启动时删除。",
    "已删除 {title}，但某些项目无法删除。您可以手动删除它们。",
    "{title} 的卸载日志已损坏。未删除任何内容。",
    "此卸载程序未完成任何安装，因此没有可删除的内容。",
};
// The build fails if this list gains or loses a text against kUninstallerTextCount.
static_assert(sizeof kUninstaller / sizeof *kUninstaller == kUninstallerTextCount,
              "one text for every index the uninstaller knows");

}  // namespace

// Slots 9, 11 and 12 are lists of zero texts with a null pointer, matching the English set.
const DefaultTextSet kChineseSimplifiedTexts = {
    "ChineseSimplified",
    "简体中文",
    0x0804,
    936,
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
