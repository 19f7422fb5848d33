#include "exchange/profile.h"
#include "text/text.h"

#include "pages/pages.h"
#include "port/comportmap.h"
#include "store/settingsstore.h"
#include "store/safefile.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace gsmalarm {

namespace {

const QString FormatKey = QStringLiteral("format");
const QString ToolKey = QStringLiteral("tool");
constexpr int MaximumErrorsListed = 20;
constexpr int MaximumMissingListed = 8;
// A profile is a few kilobytes; anything far larger is not one of ours.
constexpr qint64 MaximumProfileSize = 16 * 1024 * 1024;

QString describe(const Setting &setting)
{
    return setting.label.isEmpty() ? setting.storeKey : Text::tr("%1（%2）").arg(setting.storeKey, shown(setting.label));
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Characters written as an escape: whatever a reader could not see, or could mistake for
// something else (line and paragraph separators, invisible format characters, lone surrogates).
bool needsEscape(char32_t codePoint)
{
    if (codePoint == U'\u2028' || codePoint == U'\u2029')
        return true;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        return true;
    return !QChar::isPrint(codePoint);
}

// The store keeps a text in one file, encoded as GB18030, and reads a NUL as a damaged file.
QString unstorableTextReason(const QString &text)
{
    if (text.contains(QChar(0)))
        return Text::tr("含有设置文件无法保存的字符 U+0000");
    // GB18030 spells every character but a lone surrogate, in at most four bytes: a text that
    // fits even so needs no trial encoding (opening the converter costs more than a whole line).
    if (text.isValidUtf16() && (text.size() + 2) * 4 <= SettingsStore::MaximumFileSize)
        return {};
    QByteArray bytes;
    if (!SettingsStore::encode(text, &bytes))
        return Text::tr("含有无法保存的字符（不成对的代理码位）");
    if (bytes.size() > SettingsStore::MaximumFileSize)
        return Text::tr("太长（设置文件最多 %1 字节）").arg(SettingsStore::MaximumFileSize);
    return {};
}

// Keys are ASCII: lower-cased without the Unicode tables, which cost more than the rest of a line.
QString lowerKeyOf(QStringView key)
{
    QString lower(key.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t c = key.at(i).unicode();
        if (c >= 0x80)
            return key.toString().toLower();
        lower[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
    return lower;
}

// Whether key is name, in any letter case.
bool isKey(QStringView key, const QString &name)
{
    return key.size() == name.size() && key.compare(name, Qt::CaseInsensitive) == 0;
}

struct Index
{
    QHash<QString, const Setting *> byKey;      // lower-case store key
    QHash<QString, const Setting *> byExactKey; // as the tables spell it, as every export writes it
    QHash<const Setting *, QString> section;
    qsizetype count = 0;

    // The setting a key from a file names, in any letter case; nullptr for none. A key spelled as
    // the tables spell it (every key of an export) is found without copying it.
    const Setting *find(QStringView key) const
    {
        if (const Setting *exact = byExactKey.value(QString::fromRawData(key.constData(), key.size())))
            return exact;
        return byKey.value(lowerKeyOf(key));
    }
};

// Page 1's COM choice and the COM map say where the device hangs on the PC that exported them:
// they are that PC's, not the device's settings, and an import leaves this PC's alone.
bool isThisPcsSetting(QStringView key)
{
    static const QSet<QString> keys = [] {
        QSet<QString> built;
        for (const Setting &setting : portPage().settings)
            built.insert(setting.storeKey.toLower());
        for (int number = 1; number <= ComPortMap::PortCount; ++number)
            built.insert(ComPortMap::storeKey(number).toLower());
        return built;
    }();
    return keys.contains(key.toString().toLower());
}

const Index &profileIndex()
{
    static const Index index = [] {
        Index built;
        for (const ProfileSection &section : profileSections()) {
            for (const Setting &setting : section.settings) {
                Q_ASSERT(!built.byKey.contains(setting.storeKey.toLower()));
                built.byKey.insert(setting.storeKey.toLower(), &setting);
                built.byExactKey.insert(setting.storeKey, &setting);
                built.section.insert(&setting, section.title);
                ++built.count;
            }
        }
        return built;
    }();
    return index;
}

class ErrorList
{
public:
    explicit ErrorList(QStringList *errors) : m_errors(errors) {}

    void add(int line, const QString &message)
    {
        if (m_errors->size() < MaximumErrorsListed)
            *m_errors << Text::tr("第%1行：%2").arg(line).arg(message);
        else if (m_errors->size() == MaximumErrorsListed)
            *m_errors << Text::tr("……（后面的错误不再列出）");
    }

private:
    QStringList *m_errors;
};

// The canonical in-memory form of an option or check value, or an error.
bool normalise(const Setting &setting, const QString &value, QString *normalised, QString *error)
{
    switch (setting.kind) {
    case ValueKind::Option:
        if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            *normalised = QStringLiteral("True");
            return true;
        }
        if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            *normalised = QStringLiteral("False");
            return true;
        }
        *error = Text::tr("%1 是选项按钮，值只能是 \"True\"（选中）或 \"False\"（未选中），不能是 %2。")
                     .arg(describe(setting), quoteProfileValue(value));
        return false;
    case ValueKind::Check: {
        static const QString states[] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
        const QStringView trimmed = QStringView(value).trimmed();
        for (const QString &state : states) {
            if (trimmed == state) {
                *normalised = state;
                return true;
            }
        }
        *error = Text::tr("%1 是复选框，值只能是 \"0\"（不勾选）、\"1\"（勾选）或 \"2\"（灰色），不能是 %2。")
                     .arg(describe(setting), quoteProfileValue(value));
        return false;
    }
    case ValueKind::Text:
        if (!setting.multiLine && (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))) {
            *error = Text::tr("%1 是单行文字，不能含换行（\\n 或 \\r）。").arg(describe(setting));
            return false;
        }
        if (const QString reason = unstorableTextReason(value); !reason.isEmpty()) {
            *error = Text::tr("%1 的文字%2。").arg(describe(setting), reason);
            return false;
        }
        *normalised = value;
        return true;
    }
    return false;
}

} // namespace

const std::vector<ProfileSection> &profileSections()
{
    static const std::vector<ProfileSection> sections = [] {
        std::vector<ProfileSection> built;
        for (const PageSpec *page : writablePages())
            built.push_back({page->profileSection, page->settings});
        return built;
    }();
    return sections;
}

SettingsStore::Loaded<ProfileValues> readProfileValues(SettingsStore &store)
{
    const SettingsStore::Session session(store); // one moment's values, not half an import
    SettingsStore::Loaded<ProfileValues> values;
    for (const ProfileSection &section : profileSections()) {
        for (const Setting &setting : section.settings) {
            SettingsStore::Loaded<QString> loaded = store.load(setting);
            SettingsStore::keepFirst(values.unreadable, loaded.unreadable);
            values.value.insert(setting.storeKey, loaded.value);
        }
    }
    return values;
}

QString quoteProfileValue(const QString &value)
{
    QString quoted = QStringLiteral("\"");
    for (qsizetype i = 0; i < value.size(); ++i) {
        char32_t codePoint = value.at(i).unicode();
        if (value.at(i).isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(value.at(i), value.at(i + 1));
            ++i;
        }
        switch (codePoint) {
        case U'\\':
            quoted += QLatin1String("\\\\");
            continue;
        case U'"':
            quoted += QLatin1String("\\\"");
            continue;
        case U'\n':
            quoted += QLatin1String("\\n");
            continue;
        case U'\r':
            quoted += QLatin1String("\\r");
            continue;
        case U'\t':
            quoted += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        if (needsEscape(codePoint))
            quoted += QStringLiteral("\\u{%1}").arg(QString::number(quint32(codePoint), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        else
            quoted += QString::fromUcs4(&codePoint, 1);
    }
    quoted += QLatin1Char('"');
    return quoted;
}

bool unquoteProfileValue(const QString &line, qsizetype *position, QString *value, QString *error)
{
    qsizetype i = *position;
    if (i >= line.size() || line.at(i) != QLatin1Char('"')) {
        *error = Text::tr("值应写在双引号中");
        return false;
    }
    ++i;
    value->resize(0); // keeps a buffer nobody shares (a parse reuses one for every line)
    value->reserve(line.size() - i); // never longer than what is left of the line
    while (i < line.size()) {
        // Plain characters up to the next quote or escape, at once.
        qsizetype plain = i;
        while (plain < line.size() && line.at(plain) != QLatin1Char('"') && line.at(plain) != QLatin1Char('\\'))
            ++plain;
        value->append(QStringView(line).sliced(i, plain - i));
        i = plain;
        if (i >= line.size())
            break;
        if (line.at(i) == QLatin1Char('"')) {
            *position = i + 1;
            return true;
        }
        if (i + 1 >= line.size())
            break;
        const QChar escaped = line.at(i + 1);
        i += 2;
        switch (escaped.unicode()) {
        case u'\\':
            *value += QLatin1Char('\\');
            break;
        case u'"':
            *value += QLatin1Char('"');
            break;
        case u'n':
            *value += QLatin1Char('\n');
            break;
        case u'r':
            *value += QLatin1Char('\r');
            break;
        case u't':
            *value += QLatin1Char('\t');
            break;
        case u'u': {
            // \u{X..X}: one to six hexadecimal digits, any code point.
            const qsizetype close = line.indexOf(QLatin1Char('}'), i);
            const QString digits = close > i + 1 && i < line.size() && line.at(i) == QLatin1Char('{') ? line.mid(i + 1, close - i - 1) : QString();
            bool ok = !digits.isEmpty() && digits.size() <= 6 && std::all_of(digits.begin(), digits.end(), isHexDigit);
            const uint codePoint = ok ? digits.toUInt(&ok, 16) : 0;
            if (!ok || codePoint > 0x10FFFF) {
                *error = Text::tr("转义 \\u 后面应为 {十六进制码位}，如 \\u{0007}");
                return false;
            }
            if (codePoint > 0xFFFF) {
                const char32_t ucs4 = codePoint;
                *value += QString::fromUcs4(&ucs4, 1);
            } else {
                *value += QChar(char16_t(codePoint)); // a lone surrogate stays one, and is refused later
            }
            i = close + 1;
            break;
        }
        default:
            *error = Text::tr("不认识的转义 \\%1（可用的有 \\\\ \\\" \\n \\r \\t \\u{…}）").arg(escaped);
            return false;
        }
    }
    *error = Text::tr("缺少右边的双引号");
    return false;
}

QByteArray formatProfile(const ProfileValues &values, const QString &toolVersion)
{
    QStringList lines = {
        QStringLiteral("# GSM报警器设置档案"),
        QStringLiteral("# 用 gsmalarmctl import 或设置工具第1页的“导入设置”读入。每行一项：名称 = \"值\"；"),
        QStringLiteral("# 值中的 \\\\ \\\" \\n \\r \\t 分别表示反斜杠、双引号、换行、回车、制表符，\\u{XXXX} 表示码位为 XXXX 的字符。"),
        QStringLiteral("%1 = %2").arg(FormatKey).arg(ProfileFormatVersion),
        QStringLiteral("%1 = %2").arg(ToolKey, quoteProfileValue(toolVersion)),
    };
    for (const ProfileSection &section : profileSections()) {
        lines << QString() << QStringLiteral("# ") + section.title;
        for (const Setting &setting : section.settings) {
            QString line = QStringLiteral("%1 = %2").arg(setting.storeKey, quoteProfileValue(values.value(setting.storeKey)));
            if (!setting.label.isEmpty())
                line += QStringLiteral("   # ") + setting.label;
            lines << line;
        }
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

ProfileParse parseProfile(const QByteArray &bytes)
{
    ProfileParse result;
    ErrorList errors(&result.errors);
    const Index &index = profileIndex();
    result.values.reserve(index.count);
    // The line each key was first seen on: a setting's, and any other key's by its lower case.
    QHash<const Setting *, int> settingSeenAt;
    settingSeenAt.reserve(index.count);
    QHash<QString, int> otherSeenAt;
    bool formatSeen = false;

    // One pass over the bytes, each line decoded into the same buffer: a file of millions of short
    // lines takes no more memory than the file itself, and blank lines cost no decoding.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString line;
    QString value;
    int lastLine = 0;
    int lineNumber = 0;
    for (qsizetype start = 0; start <= bytes.size();) {
        ++lineNumber;
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView raw(bytes.constData() + start, end - start);
        start = end + 1;
        if (lineNumber == 1 && raw.startsWith("\xEF\xBB\xBF"))
            raw = raw.sliced(3);
        if (raw.endsWith('\r'))
            raw.chop(1); // written on Windows
        if (std::all_of(raw.begin(), raw.end(), [](char c) { return c == ' ' || c == '\t' || (c >= '\n' && c <= '\r'); }))
            continue;
        decoder.resetState(); // each line on its own, as if the file had no other
        line.resize(raw.size());
        line.truncate(decoder.appendToBuffer(line.data(), raw) - line.constData());
        if (decoder.hasError()) {
            errors.add(lineNumber, Text::tr("不是有效的 UTF-8 文字（档案须以 UTF-8 保存）。"));
            continue;
        }
        const QStringView trimmed = QStringView(line).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        lastLine = lineNumber;

        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QStringView key = equals < 0 ? QStringView() : QStringView(line).left(equals).trimmed();
        if (key.isEmpty()) {
            errors.add(lineNumber, Text::tr("应为 名称 = \"值\" 的形式。"));
            if (!formatSeen)
                return result;
            continue;
        }
        qsizetype position = equals + 1;
        while (position < line.size() && line.at(position).isSpace())
            ++position;

        if (!formatSeen) {
            // Nothing after the version line can be trusted before the version is known.
            if (!isKey(key, FormatKey)) {
                errors.add(lineNumber, Text::tr("档案的第一项应是格式版本 format = %1；这不是设置档案，或已损坏。").arg(ProfileFormatVersion));
                return result;
            }
            const QString number = line.mid(position).section(QLatin1Char('#'), 0, 0).trimmed();
            bool ok = false;
            const int version = number.toInt(&ok);
            if (!ok || version < 1) {
                errors.add(lineNumber, Text::tr("格式版本应为正整数，而不是 “%1”。").arg(number));
                return result;
            }
            result.formatVersion = version;
            if (version > ProfileFormatVersion) {
                errors.add(lineNumber, Text::tr("档案的格式版本是 %1，本程序只认识到版本 %2。请用更新版本的设置工具导入它。")
                                           .arg(version)
                                           .arg(ProfileFormatVersion));
                return result;
            }
            formatSeen = true;
            continue;
        }
        if (isKey(key, FormatKey)) {
            errors.add(lineNumber, Text::tr("格式版本只能写一次。"));
            continue;
        }

        QString problem;
        if (!unquoteProfileValue(line, &position, &value, &problem)) {
            errors.add(lineNumber, Text::tr("%1 的值有误：%2。").arg(key, problem));
            continue;
        }
        if (const QStringView rest = QStringView(line).mid(position).trimmed(); !rest.isEmpty() && !rest.startsWith(QLatin1Char('#'))) {
            errors.add(lineNumber, Text::tr("%1 的值在右引号之后还有多余的内容 “%2”。").arg(key, rest));
            continue;
        }

        if (isThisPcsSetting(key)) {
            if (!result.leftAlone.contains(key.toString(), Qt::CaseInsensitive))
                result.leftAlone << key.toString();
            continue;
        }
        const Setting *setting = index.find(key);
        const QString otherKey = setting ? QString() : lowerKeyOf(key);
        if (const int seen = setting ? settingSeenAt.value(setting) : otherSeenAt.value(otherKey); seen > 0) {
            errors.add(lineNumber, Text::tr("%1 重复出现（第%2行已经有它）。").arg(key).arg(seen));
            continue;
        }
        if (setting)
            settingSeenAt.insert(setting, lineNumber);
        else
            otherSeenAt.insert(otherKey, lineNumber);

        if (isKey(key, ToolKey)) {
            result.toolVersion = value;
            continue;
        }
        if (!setting) {
            errors.add(lineNumber, Text::tr("不认识的设置名称 “%1”。").arg(key));
            continue;
        }
        QString normalised;
        if (!normalise(*setting, value, &normalised, &problem)) {
            errors.add(lineNumber, problem);
            continue;
        }
        result.values.insert(setting->storeKey, normalised);
    }

    if (!formatSeen) {
        result.errors << Text::tr("文件中没有格式版本行 format = %1：这不是设置档案。").arg(ProfileFormatVersion);
        return result;
    }
    // Texts the page could not send, by the page's own input rule; a seconds text is looked at only
    // where the file does not set its relay to switch output.
    for (const auto &[storeKey, refused] : refusedStoredValues(result.values))
        errors.add(settingSeenAt.value(index.find(storeKey)), refused.problem());
    QStringList missing;
    int missingCount = 0;
    for (const ProfileSection &section : profileSections()) {
        for (const Setting &setting : section.settings) {
            if (settingSeenAt.contains(&setting))
                continue;
            if (++missingCount <= MaximumMissingListed)
                missing << Text::tr("%1（%2）").arg(describe(setting), shown(section.title));
        }
    }
    if (missingCount > 0) {
        errors.add(lastLine, Text::tr("到文件末尾为止缺少 %1 项设置：%2%3。")
                                 .arg(missingCount)
                                 .arg(missing.join(Text::tr("、")))
                                 .arg(missingCount > MaximumMissingListed ? Text::tr(" 等") : QString()));
    }
    return result;
}

ProfileResult exportProfile(SettingsStore &store, const QString &path)
{
    ProfileResult result;
    QString reason;
    // Only ever a regular file: a device or a pipe of that name stays what it is.
    if (!isRegularFileOrAbsent(path, &reason)) {
        result.message = Text::tr("无法写入设置档案 %1：%2。").arg(path, reason);
        return result;
    }
    const SettingsStore::Loaded<ProfileValues> read = readProfileValues(store);
    const ProfileValues &values = read.value;
    if (const std::optional<SettingsStore::Failure> &unreadable = read.unreadable) {
        result.message = SettingsStore::readFailureMessage(*unreadable) + Text::tr("没有导出任何设置。");
        return result;
    }
    const QByteArray bytes = formatProfile(values);
    // Page 7's passphrase is among the values: a new profile is for its owner's eyes only.
    if (!replaceFileContent(path, bytes, &reason, true, NewFile::OwnerOnly)) {
        result.message = Text::tr("无法写入设置档案 %1：%2。").arg(path, reason);
        return result;
    }
    result.ok = true;
    result.valueCount = int(values.size());
    result.message = Text::tr("已将 %1 项设置导出到 %2。").arg(values.size()).arg(path);
    return result;
}

ProfileResult importProfile(SettingsStore &store, const QString &path)
{
    ProfileResult result;
    const QString untouched = Text::tr("设置未作任何改动。");
    QByteArray bytes;
    QString reason;
    switch (readRegularFile(path, MaximumProfileSize, &bytes, true, &reason)) {
    case ReadOutcome::Read:
        break;
    case ReadOutcome::TooLarge:
        result.message = Text::tr("%1 太大，不是设置档案。%2").arg(path, untouched);
        return result;
    default:
        result.message = Text::tr("无法读取设置档案 %1：%2。%3").arg(path, reason, untouched);
        return result;
    }
    const ProfileParse parse = parseProfile(bytes);
    if (!parse.ok()) {
        result.message = Text::tr("设置档案 %1 有错误，%2\n").arg(path, untouched) + parse.errors.join(QLatin1Char('\n'));
        return result;
    }
    if (!store.prepare()) {
        result.message = Text::tr("无法使用设置文件夹 %1。%2").arg(store.folder(), untouched);
        return result;
    }

    // All or nothing: the store writes the new files aside and makes them take effect together.
    std::vector<SettingsStore::Entry> entries;
    std::vector<const Setting *> settings;
    for (const ProfileSection &section : profileSections()) {
        for (const Setting &setting : section.settings) {
            entries.push_back({setting.storeKey, setting.kind, parse.values.value(setting.storeKey)});
            settings.push_back(&setting);
        }
    }
    const SettingsStore::TogetherSave saved = store.saveTogether(entries);
    switch (saved.result) {
    case SettingsStore::TogetherResult::Saved:
        break;
    case SettingsStore::TogetherResult::NothingChanged: {
        const SettingsStore::Failure &failure = *saved.failure;
        if (failure.key.isEmpty()) {
            result.message = Text::tr("导入失败：%1。%2").arg(failure.reason, untouched);
        } else {
            const auto found = std::find_if(settings.begin(), settings.end(), [&](const Setting *s) { return s->storeKey == failure.key; });
            result.message = Text::tr("导入失败：设置 %1 未能写入（%2）。%3")
                                 .arg(found != settings.end() ? describe(**found) : failure.key, failure.reason, untouched);
        }
        return result;
    }
    case SettingsStore::TogetherResult::Pending:
        result.message = Text::tr("导入未能全部完成：有的设置文件暂时无法替换。程序下次启动时会完成这次导入；在此之前请不要写入设备。");
        return result;
    }
    result.ok = true;
    result.valueCount = int(entries.size());
    result.message = parse.toolVersion.isEmpty()
        ? Text::tr("已从 %1 导入 %2 项设置。").arg(path).arg(entries.size())
        : Text::tr("已从 %1 导入 %2 项设置（档案由 %3 版写出）。").arg(path).arg(entries.size()).arg(parse.toolVersion);
    if (!parse.leftAlone.isEmpty())
        result.message += Text::tr("\n档案中的COM口设置（%1）属于导出它的电脑，没有导入：这台电脑的COM口设置保持不变。")
                              .arg(parse.leftAlone.join(Text::tr("、")));
    return result;
}

} // namespace gsmalarm
