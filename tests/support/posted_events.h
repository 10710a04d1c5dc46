#pragma once
// Waiting for "nothing more happens": the event loop runs until every event
// posted before the call has been handled (posted events are handled in order),
// twice over, so that what those events post in turn is handled too.
#include <QCoreApplication>
#include <QTest>

#include <memory>

inline bool HandlePostedEvents()
{
    for (int round = 0; round < 2; ++round) {
        auto handled = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handled] { *handled = true; }, Qt::QueuedConnection);
        if (!QTest::qWaitFor([&] { return *handled; }, 30000))
            return false;
    }
    return true;
}
