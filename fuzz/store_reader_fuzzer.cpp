// Any bytes in a value's file: a load gives a value of the value's kind, and the file then holds
// either what it held (a usable value) or the default (or, in another encoding that does not decode,
// is left alone). Whatever text loads can be saved (and loads back whole) unless too long to read
// back, and goes through a profile's export and import unchanged.
#include "fuzzcheck.h"

#include "exchange/profile.h"
#include "store/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace gsmalarm;
using namespace gsmalarm::fuzz;

namespace {

struct KindCase
{
    ValueKind kind;
    QString defaultValue;
    QString otherDefault;
    QByteArray defaultBytes;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the test file can be written");
    require(file.write(bytes) == bytes.size(), "the test file is written whole");
}

bool isValueOfKind(ValueKind kind, const QString &value)
{
    switch (kind) {
    case ValueKind::Text:
        return !value.contains(QChar(0));
    case ValueKind::Option:
        return value == QLatin1String("True") || value == QLatin1String("False");
    case ValueKind::Check:
        return value == QLatin1String("0") || value == QLatin1String("1") || value == QLatin1String("2");
    }
    return false;
}

// A multi-line text of the profile: where a loaded text goes to be exported and read back.
const Setting &profileText()
{
    static const Setting *text = [] {
        for (const ProfileSection &section : profileSections()) {
            for (const Setting &setting : section.settings) {
                if (setting.kind == ValueKind::Text && setting.multiLine)
                    return &setting;
            }
        }
        return static_cast<const Setting *>(nullptr);
    }();
    require(text != nullptr, "a profile carries a multi-line text");
    return *text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // On a memory file system when there is one: every save syncs its file to disk.
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/store_reader-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/store_reader-XXXXXX"));
    require(folder.isValid(), "a temporary folder exists");
    static const KindCase cases[] = {
        {ValueKind::Text, QStringLiteral("默认"), QStringLiteral("other"), QByteArray("\xC4\xAC\xC8\xCF\r\n")},
        {ValueKind::Option, QStringLiteral("True"), QStringLiteral("False"), QByteArray("True\r\n")},
        {ValueKind::Check, QStringLiteral("1"), QStringLiteral("0"), QByteArray("1\r\n")},
    };

    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    SettingsStore store(folder.path());
    // The first byte's low bit spells the file's name in another case: keys ignore it.
    const QString fileName = size > 0 && (data[0] & 1) ? QStringLiteral("KEY.CCK") : QStringLiteral("Key.cck");
    const QString path = folder.filePath(fileName);
    for (const KindCase &c : cases) {
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(folder.filePath(name));
        writeFile(path, content);

        const QString value = store.load(QStringLiteral("Key"), c.kind, c.defaultValue).value;
        require(isValueOfKind(c.kind, value), "a load gives a value of its kind");
        require(QDir(folder.path()).entryList({QStringLiteral("*.cck*"), QStringLiteral(".gsmalarm-tmp-*")}, QDir::Files | QDir::Hidden).size() == 1,
                "a load leaves one file");
        const QByteArray after = fileBytes(path);
        require(after == content || (after == c.defaultBytes && value == c.defaultValue),
                "the file is left alone or reset to the default");
        // A file in another encoding that does not decode is left alone and gives the default each time.
        const QString second = store.load(QStringLiteral("key"), c.kind, c.otherDefault).value;
        require(second == value || (after == content && value == c.defaultValue && second == c.otherDefault),
                "a second load gives the same value");
        if (second != value)
            continue;

        if (c.kind == ValueKind::Text) {
            QByteArray bytes;
            require(SettingsStore::encode(value, &bytes), "a loaded text can be encoded (no lone surrogate)");
            // A text read from UTF-16 may take more bytes in GB18030 than the store reads back.
            const bool fits = bytes.size() <= SettingsStore::MaximumFileSize;
            require(store.save(QStringLiteral("Key"), c.kind, value).ok() == fits, "a loaded text can be saved unless too long");
            if (fits)
                require(store.load(QStringLiteral("Key"), c.kind, c.otherDefault).value == value, "a saved text loads back whole");
            // Its line as an export writes it, read as an import reads it (the rest of the file
            // is missing, and said to be: this line must come through all the same).
            const Setting &text = profileText();
            const QByteArray profile = "format = 1\n" + (text.storeKey + QStringLiteral(" = ") + quoteProfileValue(value) + QLatin1Char('\n')).toUtf8();
            const ProfileParse back = parseProfile(profile);
            require(back.values.contains(text.storeKey) == fits, "an exported text is imported unless too long");
            if (fits)
                require(back.values.value(text.storeKey) == value, "an exported text comes back whole");
        }
    }
    return 0;
}
