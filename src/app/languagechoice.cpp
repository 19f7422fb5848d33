/*
 * Keeps the user's language in a per-user INI file and builds the drop-down that changes it. Each
 * read or save opens the settings afresh, and the drop-down's handler goes through the same two
 * functions. The language in use is switched only while the handler makes up its message.
 */
#include "app/languagechoice.h"

#include "app/controls.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>

namespace gsmalarm {

namespace {

const QString LanguageKey = QStringLiteral("language");

// QSettings can be neither copied nor moved: the temporary is built straight in the caller's
// object, so returning a named local would not compile.
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("gsmalarm"), QStringLiteral("gsmalarm"));
}

} // namespace

std::optional<Language> savedLanguage()
{
    return languageNamed(userSettings().value(LanguageKey).toString());
}

bool saveLanguage(Language language)
{
    QSettings settings = userSettings();
    settings.setValue(LanguageKey, languageCode(language));
    // Writes now, so that status() tells how the write went; otherwise it would wait until after
    // the return.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void addLanguageChoice(QWidget *page1)
{
    // On the row of the export, import and card buttons, between them and the production button.
    auto *caption = new QLabel(Text::tr("界面语言："), page1);
    caption->setObjectName(QStringLiteral("languageCaption"));
    caption->setGeometry(twipsToPixels(5760), twipsToPixels(7470), twipsToPixels(945), twipsToPixels(285));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *choice = new QComboBox(page1);
    choice->setObjectName(QStringLiteral("languageChoice"));
    choice->setGeometry(twipsToPixels(6735), twipsToPixels(7440), twipsToPixels(1170), twipsToPixels(345));
    // Each language by its own name, so that it can be found whatever the window shows.
    choice->addItem(QStringLiteral("中文"), languageCode(Language::Chinese));
    choice->addItem(QStringLiteral("English"), languageCode(Language::English));
    // The saved choice goes before the language in use: with Chinese saved, a run in English still
    // shows 中文 here.
    choice->setCurrentIndex(choice->findData(languageCode(savedLanguage().value_or(languageInUse()))));
    choice->setToolTip(Text::tr("界面语言：选择后，下次启动本程序时生效。"));
    // Only the user's picks emit activated, even of the entry already shown; hence the comparison
    // with the saved choice.
    QObject::connect(choice, &QComboBox::activated, choice, [choice](int index) {
        const std::optional<Language> language = languageNamed(choice->itemData(index).toString());
        if (!language || savedLanguage() == language)
            return;
        if (!saveLanguage(*language)) {
            QMessageBox::warning(choice->window(), Text::tr("界面语言"), Text::tr("无法保存界面语言的选择。"));
            return;
        }
        // Said in the language chosen: the one its reader asked for.
        const Language inUse = languageInUse();
        // Switched back before the box opens, because its event loop lets the window run
        // meanwhile.
        useLanguage(*language);
        const QString title = Text::tr("界面语言");
        const QString note = *language == inUse ? Text::tr("下次启动时仍使用这个界面语言。") : Text::tr("界面语言将在下次启动本程序时改变。");
        useLanguage(inUse);
        QMessageBox::information(choice->window(), title, note);
    });
}

} // namespace gsmalarm
