#pragma once

// The Chinese texts of the exchanges, for every front end alike. Where the texts send the user to
// choose another port, the front end says which advice fits it: page 1 of the window, or the
// command line's --port and `gsmalarmctl ports --set`.
#include "exchange/results.h"

#include <QString>
#include <QStringList>

namespace gsmalarm {

enum class PortAdvice { Window, CommandLine };

// "在“版本查询”页选择正确的COM口" or its command-line counterpart, without a full stop.
QString choosePortAdvice(PortAdvice advice);

// What went wrong opening a port and what to do.
QString portOpenErrorMessage(PortOpenError error, const QString &portName, const QString &detail, PortAdvice advice);
// The line went away during a page write or an identity query.
QString lineLostMessage(const QString &portName, bool identityQuery);
// The line went away during the batch: the pages to write again are the batch's.
QString batchLineLostMessage(const QString &portName);

// Message box titles.
QString portOpenFailureTitle();  // "串口打开失败！"
QString lineLostTitle();         // "串口连接中断！"
QString packFailureTitle();      // "设置内容有误！"
QString writeFailureTitle();     // "写入设置失败！"
QString identityFailureTitle();  // "读出版本失败！"

// Failure message texts: a first line, then the three possible causes; lines joined by LF then CR.
QString failureMessageText(const QString &firstLine, PortAdvice advice);
QString writeFailureText(PortAdvice advice);
QString identityFailureText(PortAdvice advice);

// Where a text goes: to a person, in the language in use, or into the production record, in the
// source language whatever the language of the screen.
enum class Wording { Shown, Recorded };

// One short line for a write's outcome, as the command line, the station and the window show it.
QString outcomeText(const WriteResult &result, Wording wording = Wording::Shown);
// A page's outcome in a few characters, for a summary: "成功", "无应答", "串口错误", ...
QString shortOutcomeText(WriteOutcome outcome);
// A page and its outcome in a summary of several pages: "第2页成功" ("Page 2: OK").
QString pageOutcomeText(const PageSpec &page, WriteOutcome outcome);
// The pages of a station's device that were not answered, "第2页无应答，第5页未发送"; empty for a PASS.
QString failedPagesText(const StationRecord &record);
// The log's word for an outcome: ok, no-reply, port-error, pack-error, not-sent.
QString outcomeToken(WriteOutcome outcome);

// The model the device answers with.
QString identityModelName();
// What the identity query found, in one sentence: the model and IMEI of a correct link; for an
// answer that is not the device, what it is and what to do; no answer; the port's problem.
QString identityVerdictText(const IdentityResult &result, PortAdvice advice);

// "2-7", "2,4,ring": the page ids of a list, runs of consecutive pages joined.
QString pageListText(const std::vector<const PageSpec *> &pages);

} // namespace gsmalarm
