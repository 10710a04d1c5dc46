#include "app/error_report.h"

#include "platform/failures.h"

#include <QApplication>
#include <QMessageBox>
#include <new>

void ShowErrorReport(const std::string& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Orlavo"),
                    QString::fromLocal8Bit(ErrorReportText(message)), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void RunGuarded(const std::function<void()>& handler)
{
    std::string failure;
    try {
        handler();
        return;
    } catch (const Exception& error) {
        failure = error.message();
    } catch (const std::bad_alloc&) {
        failure = EOutOfMemory().message();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // Reported outside the catch, so the box's own event loop runs with no
    // exception in flight.
    ShowErrorReport(failure);
}
