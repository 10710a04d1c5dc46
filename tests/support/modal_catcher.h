#pragma once
// Catches the program's modal windows in tests: while it lives, it looks for an
// open modal window every few milliseconds, records what a message box shows,
// and closes the window so the code that opened it carries on.
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

struct CaughtModal {
    QString objectName;
    QString className;
    QString title;
    // The rest is filled for message boxes only.
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    QString escapeButton;
};

class ModalCatcher : public QObject {
    Q_OBJECT
public:
    explicit ModalCatcher(int pollMilliseconds = 10);

    int count() const { return caught_.size(); }
    const CaughtModal& at(int index) const { return caught_.at(index); }
    // Spins the event loop until count() reaches n; false on timeout.
    bool waitForCount(int n, int timeoutMilliseconds = 5000);

    // When set, called with each caught window in place of the default close
    // (QDialog::accept, or close() for other widgets). It must close the window.
    std::function<void(QWidget*)> handle;

private:
    void poll();

    QTimer timer_;
    QList<CaughtModal> caught_;
    QPointer<QWidget> current_;
};
