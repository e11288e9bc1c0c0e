#include "worker_task.h"

#include <QCoreApplication>
#include <QThreadPool>

std::shared_ptr<TWorkerTask> TWorkerTask::Start(QObject* aOwner, TGuard aGuard, TWork aWork,
                                                std::function<void()> aEnded) {
  std::shared_ptr<TWorkerTask> lTask(new TWorkerTask(aOwner, std::move(aGuard)));
  QThreadPool::globalInstance()->start(
      [lTask, lWork = std::move(aWork), lEnded = std::move(aEnded)] {
        lWork(*lTask);
        QMetaObject::invokeMethod(
            qApp,
            [lTask, lEnded] {
              if (lTask->FOwner)
                lEnded();
            },
            Qt::QueuedConnection);
      });
  return lTask;
}

void TWorkerTask::WaitForAll() {
  while (!QThreadPool::globalInstance()->waitForDone(10))
    QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}

bool TWorkerTask::OnOwner(const std::function<void()>& aStep) {
  if (FStopped)
    return false;
  bool lRan = false;
  // The application object outlives every owner, so the hand-over always has a receiver.
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        if (!FOwner || FStopped)
          return;
        FGuard(aStep);
        lRan = true;
      },
      Qt::BlockingQueuedConnection);
  return lRan;
}
