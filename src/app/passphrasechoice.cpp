/*
 * Adds a factory-value note and a check box beside a page's passphrase box, and stores the initial
 * value for the next start whenever the text or the check box changes. Both signals run one
 * lambda, which stores the shown text while the box is ticked and the factory value otherwise.
 */
#include "app/passphrasechoice.h"
#include "text/text.h"

#include "app/controls.h"
#include "app/pageview.h"
#include "app/storenotices.h"
#include "pages/page.h"
#include "session/settingsdocument.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace gsmalarm {

QWidget *addInitialValueChoice(const PageSpec &page, PageWidget *panel, SettingsDocument &document, StoreNotices &notices)
{
    // The page must have at least one initial value: front() of an empty list is undefined.
    const Setting passphraseSetting = page.initialValues.front();
    auto *passphrase = panel->control<QLineEdit>(passphraseSetting.control);
    if (!passphrase)
        return nullptr;
    const QString factory = passphraseSetting.defaultValue;

    auto *note = new QLabel(Text::tr("（出厂密语）"), panel);
    note->setObjectName(QStringLiteral("passphraseIsFactory"));
    note->setGeometry(passphrase->geometry().right() + 4, passphrase->y(), panel->width() - passphrase->geometry().right() - 6,
                      passphrase->height());
    note->setStyleSheet(QStringLiteral("color: #a05000"));
    note->setToolTip(Text::tr("这是出厂时的安全密语。写入第7页时，设备的密语会被改成它。"));

    auto *keep = new QCheckBox(Text::tr("下次启动时仍用这个安全密语（只保存在本机）"), panel);
    keep->setObjectName(QStringLiteral("keepPassphrase"));
    keep->setGeometry(twipsToPixels(6120), twipsToPixels(5460), twipsToPixels(5400), twipsToPixels(300));
    keep->setToolTip(Text::tr("不选时，每次启动都显示出厂密语“%1”。").arg(factory));
    // Set before the connections below, so that building the panel saves nothing.
    keep->setChecked(passphrase->text() != factory);

    const auto update = [&document, &notices, passphrase, note, keep, passphraseSetting, factory] {
        note->setVisible(passphrase->text() == factory);
        const QString initial = keep->isChecked() ? passphrase->text() : factory;
        QString problem;
        std::optional<SettingsStore::Failure> unreadable;
        if (!document.keepInitialValue(passphraseSetting, initial, &problem, &unreadable))
            notices.saveFailed(problem);
        // Passed on whether or not the save succeeded, even when the optional is empty.
        notices.unreadableValues(unreadable);
    };
    QObject::connect(passphrase, &QLineEdit::textChanged, panel, update);
    QObject::connect(keep, &QCheckBox::toggled, panel, update);
    // Set directly, since running update here would also save.
    note->setVisible(passphrase->text() == factory);
    return keep;
}

} // namespace gsmalarm
