/*
 * A non-modal wait dialog with a 0 to 100 gauge and an abort button. The static current() returns
 * the last dialog built, until that one is destroyed. Pressing abort sets abortRequested_ and then
 * emits abortPressed, and closing the window emits closing. Esc and any other reject do nothing.
 */
#include "views/progress_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace velmar::views {

namespace {
// Each constructor sets this, so a newer dialog replaces an older one; a destructor clears it only
// if it still points at that dialog.
ProgressDialog* currentDialog = nullptr;
}

ProgressDialog::ProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("progressDialog"));
    setWindowTitle(QStringLiteral("Velmar"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("処理中です。しばらくお待ちください..."), this);
    text->setObjectName(QStringLiteral("waitText"));
    layout->addWidget(text);
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName(QStringLiteral("gauge"));
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->setTextVisible(false);
    layout->addWidget(gauge_);
    abortButton_ = new QPushButton(QStringLiteral("中止する(&A)"), this);
    abortButton_->setObjectName(QStringLiteral("abortButton"));
    layout->addWidget(abortButton_, 0, Qt::AlignHCenter);
    connect(abortButton_, &QPushButton::clicked, this, [this] {
        // The flag is set before the signal, so handlers already see it.
        abortRequested_ = true;
        emit abortPressed();
    });
    setFixedSize(320, sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred on the primary screen's available area; with no screen the default position
        // stays.
        move(screen->availableGeometry().center() - rect().center());
    }
    currentDialog = this;
}

ProgressDialog::~ProgressDialog() {
    if (currentDialog == this) {
        currentDialog = nullptr;
    }
}

ProgressDialog* ProgressDialog::current() {
    return currentDialog;
}

void ProgressDialog::setPosition(int percent) {
    // Values out of range are clamped, so 150 shows 100 and -5 shows 0.
    gauge_->setValue(std::clamp(percent, 0, 100));
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
    emit closing();
    QDialog::closeEvent(event);
}

void ProgressDialog::reject() {
    // Only the abort button stops a run.
}

} // namespace velmar::views
