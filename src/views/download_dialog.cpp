/*
 * Lets the user tick offered CNX archives and fetch them into a folder. online::CnxDownload does
 * the work and reports back through callbacks set in the constructor. prepare must run first,
 * since it fills the labels and the list. syncChecks copies the list's ticks into the core by row
 * index before OK is judged and before a download. running_, set through the busy callback,
 * disables both buttons and blocks closing during a transfer; done stores the folder and closes
 * the core whichever way the dialog ends.
 */
#include "views/download_dialog.h"

#include "views/dialog_buttons.h"
#include "widgets/qt_text.h"
#include "widgets/settings.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace velmar::views {

using widgets::pathOf;
using widgets::pathText;
using widgets::qs;
using widgets::utf8;

namespace fs = std::filesystem;

namespace {

// Waits while the window keeps repainting.
void waitResponsive(std::chrono::milliseconds ms) {
    // Runs a local event loop until the timer quits it, so painting and timers go on during the
    // wait while mouse and key input is held back.
    QEventLoop loop;
    QTimer::singleShot(int(ms.count()), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void letEventsRun() {
    // Unlike waitResponsive, this also delivers user input.
    QApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

DownloadDialog::DownloadDialog(const OnlineSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("downloadDialog"));
    setWindowTitle(QStringLiteral("CNXデータのダウンロード"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    memberLabel_ = new QLabel(this);
    memberLabel_->setObjectName(QStringLiteral("memberLabel"));
    listLabel_ = new QLabel(this);
    listLabel_->setObjectName(QStringLiteral("listLabel"));
    layout->addWidget(memberLabel_);
    layout->addWidget(listLabel_);

    offerList_ = new QTreeWidget(this);
    offerList_->setObjectName(QStringLiteral("offerList"));
    offerList_->setRootIsDecorated(false);
    offerList_->setSortingEnabled(false);
    offerList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    offerList_->setHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("種別"),
                                 QStringLiteral("価格(税込)"), QStringLiteral("パス")});
    offerList_->header()->setSectionsClickable(false);
    offerList_->setColumnWidth(0, 160);
    offerList_->setColumnWidth(1, 200);
    offerList_->setColumnWidth(2, 90);
    offerList_->setColumnHidden(3, true); // the address: never seen
    offerList_->setMinimumSize(500, 220);
    layout->addWidget(offerList_);

    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(new QLabel(QStringLiteral("保存先："), this));
    folderEdit_ = new QLineEdit(this);
    folderEdit_->setObjectName(QStringLiteral("folderEdit"));
    folderButton_ = new QToolButton(this);
    folderButton_->setObjectName(QStringLiteral("folderButton"));
    folderButton_->setText(QStringLiteral("..."));
    folderButton_->setToolTip(QStringLiteral("保存先のフォルダを指定"));
    dirRow->addWidget(folderEdit_, 1);
    dirRow->addWidget(folderButton_);
    layout->addLayout(dirRow);

    fileLabel_ = new QLabel(this);
    fileLabel_->setObjectName(QStringLiteral("fileLabel"));
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName(QStringLiteral("gauge"));
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->setVisible(false);
    layout->addWidget(fileLabel_);
    layout->addWidget(gauge_);

    const DialogButtons buttons = addOkCancelButtons(this, layout);
    okButton_ = buttons.ok;
    cancelButton_ = buttons.cancel;
    okButton_->setEnabled(false);
    // A fixed border: the user cannot resize it, and it takes the size its
    // lines need whenever their texts change.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The data folder of the last download, by default the home's download folder.
    folderEdit_->setText(
        widgets::Settings().dataFolder().value_or(pathText(data::downloadFolder(session_.home))));

    online::DownloadCallbacks cb;
    cb.ask = [this](const std::string& q) { return session_.confirm(this, qs(q)); };
    cb.message = [this](const std::string& m) { session_.message(this, qs(m)); };
    cb.processEvents = letEventsRun;
    cb.wait = waitResponsive;
    cb.workBegin = [this](int64_t total) { total_ = total; };
    // Turns the count into a percentage of the total given to workBegin: 250 of 1000 gives 25.
    // Without a positive total the gauge is left as it is.
    cb.work = [this](int64_t count) {
        if (total_ > 0)
            gauge_->setValue(int(std::lround(double(count) / double(total_) * 100.0)));
    };
    cb.workEnd = [this] { gauge_->setValue(0); };
    // Shows the gauge and the file text, then repaints and runs pending events so both appear
    // before the transfer goes on.
    cb.fileStarted = [this](const std::string& text) {
        gauge_->setVisible(true);
        fileLabel_->setText(qs(text));
        offerList_->repaint();
        letEventsRun();
    };
    cb.itemFetched = [this](size_t index) {
        // A fetched archive leaves the list at once, not when the run ends.
        QSignalBlocker block(offerList_);
        // The blocker keeps the removal from reaching updateOK through itemChanged.
        // takeTopLevelItem hands the item over, hence the delete.
        delete offerList_->takeTopLevelItem(int(index));
        offerList_->repaint();
    };
    // running_ gates reject and updateOK, so both buttons stay disabled for the whole run.
    cb.busy = [this](bool on) {
        running_ = on;
        okButton_->setEnabled(!on);
        cancelButton_->setEnabled(!on);
    };
    // The dialog hides first; the session's import hook is called only when one is set.
    cb.importArchive = [this](const fs::path& archive) {
        hide();
        if (session_.importArchive)
            session_.importArchive(archive);
    };
    // Created only after every callback is set, since the core takes them by move and they use the
    // widgets built above.
    download_ = std::make_unique<online::CnxDownload>(session_.home, onlineSettingsOf(session_),
                                                      std::move(cb));

    // Toggling a tick changes the item. Both that and a click recheck OK, as does editing the
    // folder.
    connect(offerList_, &QTreeWidget::itemChanged, this, [this] { updateOK(); });
    connect(offerList_, &QTreeWidget::itemClicked, this, [this] { updateOK(); });
    connect(folderEdit_, &QLineEdit::textChanged, this, [this] { updateOK(); });
    connect(folderButton_, &QToolButton::clicked, this, &DownloadDialog::chooseFolder);
    connect(okButton_, &QPushButton::clicked, this, &DownloadDialog::downloadChecked);
    connect(cancelButton_, &QPushButton::clicked, this, &DownloadDialog::reject);
}

DownloadDialog::~DownloadDialog() = default;

Status DownloadDialog::prepare(const QString& provider, const QString& userId,
                               const QString& password) {
    // The core gets the folder before preparing; on failure the labels and the list keep their
    // previous content.
    download_->setDataFolder(pathOf(folderEdit_->text()));
    if (Status prepared = download_->prepareDownload(utf8(provider), utf8(userId), utf8(password));
        !prepared) {
        return prepared;
    }
    memberLabel_->setText(qs(download_->statusLine()));
    listLabel_->setText(qs(download_->listCaption()));
    fillList();
    return okStatus();
}

void DownloadDialog::fillList() {
    // Blocked so adding rows and setting their ticks does not fire itemChanged for each one.
    QSignalBlocker block(offerList_);
    offerList_->clear();
    for (const online::OfferItem& item : download_->items()) {
        auto* row = new QTreeWidgetItem(offerList_);
        row->setText(0, qs(item.entry.fileName));
        row->setText(1, qs(item.entry.kind));
        row->setText(2, qs(item.entry.price + "円"));
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // The address goes into the hidden fourth column.
        row->setText(3, qs(item.entry.address));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
    }
}

void DownloadDialog::syncChecks() {
    // Row i is written to core item i, which matches because fillList builds the rows in the
    // core's order.
    for (int i = 0; i < offerList_->topLevelItemCount(); ++i)
        download_->setChecked(size_t(i), offerList_->topLevelItem(i)->checkState(0) == Qt::Checked);
}

void DownloadDialog::updateOK() {
    // Skipped while running, so ticks changed mid-run cannot re-enable OK.
    if (running_)
        return;
    syncChecks();
    okButton_->setEnabled(download_->okEnabled(utf8(folderEdit_->text())));
}

void DownloadDialog::chooseFolder() {
    const QString caption = QStringLiteral("CNXデータの保存先フォルダを指定してください");
    const QString chosen = session_.prompts.folder(this, caption, folderEdit_->text());
    if (!chosen.isEmpty())
        folderEdit_->setText(chosen);
}

void DownloadDialog::downloadChecked() {
    syncChecks();
    // Ticks are synced first, so the core fetches what the list shows checked.
    const auto outcome = download_->downloadChecked(pathOf(folderEdit_->text()));
    gauge_->setValue(0);
    // A completed run closes the dialog through accept, which reaches done.
    if (outcome && *outcome == online::DownloadOutcome::Completed) {
        accept();
        return;
    }
    // A stopped run fetches nothing any more.
    fileLabel_->clear();
    // Cancellation is not reported, and neither is an outcome other than Completed that carries no
    // error; other errors are shown.
    if (!outcome && outcome.error().kind != ErrorKind::Cancelled)
        session_.message(this, qs(outcome.error().message));
    // Fetched items are gone from the list; the rest keep their ticks.
    fillList();
    updateOK();
}

void DownloadDialog::reject() {
    if (running_)
        return; // no closing while the transfer runs
    QDialog::reject();
}

void DownloadDialog::done(int result) {
    // Every close, by accept or reject, stores the folder text and closes the core before the
    // dialog finishes.
    widgets::Settings().setDataFolder(folderEdit_->text());
    download_->close();
    QDialog::done(result);
}

} // namespace velmar::views
