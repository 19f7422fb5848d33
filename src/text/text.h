#pragma once

// The texts a person reads, one translation mechanism for the window, the messages and the command
// line (Qt's: lupdate reads the sources into translations/gsmalarm_en.ts, lrelease compiles it into
// the programs). The Chinese text is the source text of every message, so with no translation
// installed every program shows exactly the Chinese texts.
//
// Two ways to mark a text:
//   - Text::tr("中文…") where the text is made for a person there and then (a message, a result line);
//   - TABLE_TEXT("中文…") (TABLE_TEXT_UTF16 in a char16_t table) in a table (a caption, a page's name, a drop-down's item). The table keeps
//     the Chinese text, because its texts are data as well (a profile's section headings, the trace,
//     a drop-down's stored item); shown() translates it where a person reads it. lupdate reads
//     TABLE_TEXT as QT_TR_NOOP (see GSMALARM_LUPDATE_OPTIONS in src/CMakeLists.txt).
// Frames, stored values, profile keys and sections, the station's log and the trace never go through
// either: they stay the same in every language.

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace gsmalarm {

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(gsmalarm)
};

#define TABLE_TEXT(text) QStringLiteral(text)
// The same in a table of char16_t strings.
#define TABLE_TEXT_UTF16(text) u"" text

// A table's text in the language in use; the text itself when it has no translation. Besides the
// marked text itself, the spellings that the tables make from a marked text are found: a number
// or a name put into a marked pattern ("DTMF遥控号码3" from "DTMF遥控号码%1"), a name before a
// marked text ("A1传感器输出电压最小值"), and a caption with or without its colon.
QString shown(const QString &tableText);

enum class Language { Chinese, English };

// "zh_CN", "zh", "zh_CN.UTF-8" -> Chinese; "en", "en_GB"... -> English; nothing for anything else.
std::optional<Language> languageNamed(const QString &name);
// "zh_CN" or "en", as --lang and the window's setting spell them.
QString languageCode(Language language);
// The language of the command line when --lang is not given: the locale's messages category
// (LC_ALL, else LC_MESSAGES, else LANG): Chinese for a Chinese locale, English otherwise.
Language languageOfEnvironment();

// Installs the translation of language into the application. English: translations/gsmalarm_en.ts
// (the Chinese texts in English); Chinese: translations/gsmalarm_zh_CN.ts, which holds only the
// command lines' help (context "help", English source texts, see helpShown). False when the
// translation could not be loaded, or (English) there is no application yet; the texts then stay
// in their source language.
bool useLanguage(Language language);
Language languageInUse();

// A text of the command lines' help, usage lines and usage errors (English source, context "help")
// in the language in use: its Chinese translation under Chinese, else the text itself. Works
// before there is an application (the window answers --help before it has one).
QString helpShown(const QString &english);

} // namespace gsmalarm
