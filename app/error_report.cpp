#include "app/error_report.h"

#include "app/main_window.h"
#include "platform/controls/shown_over.h"
#include "platform/failures.h"

#include <QApplication>
#include <QMessageBox>
#include <new>

void ShowErrorReport(const std::string& message)
{
    // Over the window the user looks at; at start, before any is active, the main one.
    QWidget* over = QApplication::activeWindow() ? QApplication::activeWindow() : frmMain;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Orlavo"),
                    QString::fromLocal8Bit(ErrorReportText(message)), QMessageBox::Ok, over);
    if (over)
        ShowOver(box, *over);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<std::string> FailureOf(const std::function<void()>& handler)
{
    try {
        handler();
        return std::nullopt;
    } catch (const Exception& error) {
        return error.message();
    } catch (const std::bad_alloc&) {
        return EOutOfMemory().message();
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

void RunGuarded(const std::function<void()>& handler)
{
    // Reported outside the catch, so the box's own event loop runs with no
    // exception in flight.
    if (const std::optional<std::string> failure = FailureOf(handler))
        ShowErrorReport(*failure);
}
