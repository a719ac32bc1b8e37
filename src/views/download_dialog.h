#pragma once
// The download dialog: the offered CNX archives with their prices; the user ticks,
// chooses the folder and confirms, and the download sequence of the core runs
// with this window showing its progress.

#include "online/download.h"
#include "views/online_session.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace velmar::views {

class DownloadDialog : public QDialog {
    Q_OBJECT
  public:
    DownloadDialog(const OnlineSession& session, QWidget* parent = nullptr);
    ~DownloadDialog() override;

    // Catalogue, sign-in check and list; the error says why not (the caller
    // tells the user).
    Status prepare(const QString& provider, const QString& userId, const QString& password);

    QLabel* memberLabel() const { return memberLabel_; }
    QLabel* listLabel() const { return listLabel_; }
    QLabel* fileLabel() const { return fileLabel_; }
    QTreeWidget* offerList() const { return offerList_; }
    QLineEdit* folderEdit() const { return folderEdit_; }
    QToolButton* folderButton() const { return folderButton_; }
    QProgressBar* gauge() const { return gauge_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    online::CnxDownload& core() { return *download_; }

    void downloadChecked();
    void chooseFolder();

  public slots:
    void done(int result) override;
    void reject() override;

  private:
    void fillList();
    void updateOK();
    void syncChecks();

    const OnlineSession& session_;
    std::unique_ptr<online::CnxDownload> download_;
    int64_t total_ = 0;
    bool running_ = false;
    QLabel* memberLabel_;
    QLabel* listLabel_;
    QLabel* fileLabel_;
    QTreeWidget* offerList_;
    QLineEdit* folderEdit_;
    QToolButton* folderButton_;
    QProgressBar* gauge_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

} // namespace velmar::views
