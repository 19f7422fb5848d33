/*
 * Translates Chinese table texts into English and English help texts into Chinese, and decides
 * which language is in use. useLanguage() keeps at most one of two translators: the English one
 * serves shown(), the Chinese one helpShown(). When the translator is absent or has no match, both
 * return their input unchanged. The translators and the language are shared by the whole process
 * without a lock.
 */
#include "text/text.h"

#include <QRegularExpression>
#include <QTranslator>

#include <memory>

namespace gsmalarm {

namespace {

std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// The Chinese translation of the command lines' help, loaded without an application.
std::unique_ptr<QTranslator> &helpTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

Language &inUse()
{
    static Language language = Language::Chinese;
    return language;
}


// The translation of source; nothing when the translation has none.
std::optional<QString> lookUp(const QString &source)
{
    const QByteArray bytes = source.toUtf8();
    // installed() must be set here; shown() returns early when it is not.
    const QString translated = installed()->translate("gsmalarm", bytes.constData());
    if (translated.isEmpty())
        return std::nullopt;
    return translated;
}

// The translation of a caption, also when the table spells it with or without its colon.
std::optional<QString> lookUpCaption(const QString &text)
{
    if (const std::optional<QString> translated = lookUp(text))
        return translated;
    const QString colon = QStringLiteral("：");
    // If only "地址" is in the table, as "Address", then "地址：" gives "Address:" with an ASCII colon.
    // In the other direction, an entry "地址：" translated as "Address:" serves "地址" as "Address",
    // its colon cut off.
    if (text.endsWith(colon)) {
        if (const std::optional<QString> translated = lookUp(text.chopped(1)))
            return *translated + QLatin1Char(':');
        return std::nullopt;
    }
    if (const std::optional<QString> translated = lookUp(text + colon)) {
        QString label = translated->trimmed();
        while (label.endsWith(QLatin1Char(':')) || label.endsWith(colon))
            label.chop(1);
        return label;
    }
    return std::nullopt;
}

} // namespace

QString shown(const QString &tableText)
{
    if (tableText.isEmpty() || !installed())
        return tableText;
    if (const std::optional<QString> translated = lookUpCaption(tableText))
        return *translated;
    // A number or a name put into a marked pattern: "DTMF遥控号码3", "L1地址".
    static const QRegularExpression token(QStringLiteral("[A-Za-z0-9]+"));
    // Each token is tried in turn, from the left. For "DTMF遥控号码3" the token "DTMF" gives the
    // pattern "%1遥控号码3", then the rest "遥控号码3"; if neither is known, the token "3" gives
    // "DTMF遥控号码%1", and arg() puts the 3 back into its translation.
    QRegularExpressionMatchIterator tokens = token.globalMatch(tableText);
    while (tokens.hasNext()) {
        const QRegularExpressionMatch found = tokens.next();
        QString pattern = tableText;
        // Every occurrence of the token is replaced, not just the one found, and arg() fills every
        // %1 again.
        pattern.replace(found.captured(), QStringLiteral("%1"));
        if (const std::optional<QString> translated = lookUpCaption(pattern))
            return translated->arg(found.captured());
        // A name before a marked text: "A1" + "传感器输出电压最小值".
        if (found.capturedStart() == 0) {
            if (const std::optional<QString> translated = lookUpCaption(tableText.mid(found.capturedEnd())))
                return found.captured() + QLatin1Char(' ') + *translated;
        }
    }
    return tableText;
}

std::optional<Language> languageNamed(const QString &name)
{
    // Cuts the encoding and modifier, then the region: "zh_CN.UTF-8" becomes "zh_cn", then "zh". A
    // name such as "C" matches neither language and gives nothing.
    const QString code = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0).toLower();
    const QString base = code.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    if (base == QLatin1String("zh"))
        return Language::Chinese;
    if (base == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}

QString languageCode(Language language)
{
    return language == Language::Chinese ? QStringLiteral("zh_CN") : QStringLiteral("en");
}

Language languageOfEnvironment()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        // The first variable that is not empty decides, even when its language is unknown:
        // LC_ALL=C with LANG=zh_CN.UTF-8 gives English.
        return languageNamed(value) == Language::Chinese ? Language::Chinese : Language::English;
    }
    return Language::English;
}

bool useLanguage(Language language)
{
    // The application holds only a plain pointer to an installed translator, so each is removed
    // there before it is destroyed.
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    if (helpTranslator()) {
        QCoreApplication::removeTranslator(helpTranslator().get());
        helpTranslator().reset();
    }
    // Set before anything can fail: after a false return no translator is left, table texts show
    // in their own Chinese, and languageInUse() agrees with that.
    inUse() = Language::Chinese;
    if (language == Language::Chinese) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(QStringLiteral(":/i18n/gsmalarm_zh_CN.qm")))
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::installTranslator(translator.get());
        // Ownership stays here, as installTranslator() takes none. Without an application the
        // translator still serves helpShown(), which asks it directly.
        helpTranslator() = std::move(translator);
        return true;
    }
    if (!QCoreApplication::instance())
        return false; // a translation belongs to an application
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/i18n/gsmalarm_en.qm")) || !QCoreApplication::installTranslator(translator.get()))
        return false;
    installed() = std::move(translator);
    inUse() = language;
    return true;
}

Language languageInUse()
{
    return inUse();
}

QString helpShown(const QString &english)
{
    if (english.isEmpty() || !helpTranslator())
        return english;
    // Help texts are keyed by their English source, under a context separate from that of the
    // table texts.
    const QByteArray bytes = english.toUtf8();
    const QString translated = helpTranslator()->translate("help", bytes.constData());
    return translated.isEmpty() ? english : translated;
}

} // namespace gsmalarm
