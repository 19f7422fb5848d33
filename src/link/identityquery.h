#pragma once

#include "link/serialport.h"

#include <QString>

namespace gsmalarm {

class IdentityFeedback
{
public:
    virtual ~IdentityFeedback() = default;
    virtual void setQueryButtonEnabled(bool enabled) = 0;
    virtual void openProgress() = 0;             // shown without its timer
    virtual void setProgressValue(int value) = 0;
    virtual void closeProgress() = 0;
    virtual void setModel(const QString &model) = 0; // page 1's Text1
    virtual void setImei(const QString &imei) = 0;   // page 1's Text2
    virtual void showFailure(const QString &title, const QString &text) = 0; // returns when closed
    virtual void showError(const QString &title, const QString &text) = 0;
};

struct IdentityResult
{
    bool answered = false;
    bool portError = false;
    QString model;
    QString imei;
    QString message;
    PortOpenError openError = PortOpenError::None; // why the port did not open
    QString openDetail;                            // who holds it, the group that may use it
    QByteArray reply;                              // the bytes read
};

QString identityFailureTitle();
QString identityFailureText();
// The IMEI field's text for a reply: every byte but the last 7, two uppercase hex digits each.
QString identityDigits(const QByteArray &reply);

IdentityResult runIdentityQuery(const QString &portName, SerialPort &port, Clock &clock, IdentityFeedback &feedback);

} // namespace gsmalarm
