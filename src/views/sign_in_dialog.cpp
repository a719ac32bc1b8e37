/*
 * Asks for a provider, user ID and password, stores them enciphered, and on a successful check
 * hands over to the download dialog. The constructor restores the last stored sign-in and
 * deciphers its password. updateOK keeps OK enabled only while all three fields hold text. signIn
 * stores the input, prepares a DownloadDialog with it, and either stays open after a failure or
 * hides and runs the download modally before accepting. The proxy button edits the session's proxy
 * settings in a separate options dialog.
 */
#include "views/sign_in_dialog.h"

#include "online/password_cipher.h"
#include "views/dialog_buttons.h"
#include "views/download_dialog.h"
#include "views/options_dialog.h"
#include "widgets/qt_text.h"
#include "widgets/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmar::views {

using widgets::qs;
using widgets::utf8;

SignInDialog::SignInDialog(OnlineSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("signInDialog"));
    setWindowTitle(QStringLiteral("ユーザー認証"));
    // The frame offers no close button, so the dialog ends through OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    providerList_ = new QComboBox(this);
    providerList_->setObjectName(QStringLiteral("providerList"));
    providerList_->addItems({QStringLiteral("BIGLOBE"), QStringLiteral("@nifty")});
    userIdEdit_ = new QLineEdit(this);
    userIdEdit_->setObjectName(QStringLiteral("userIdEdit"));
    passwordEdit_ = new QLineEdit(this);
    passwordEdit_->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit_->setEchoMode(QLineEdit::Password);
    form->addRow(QString(), providerList_);
    form->addRow(QStringLiteral("ID："), userIdEdit_);
    form->addRow(QStringLiteral("PASS："), passwordEdit_);
    layout->addLayout(form);

    waitMessage_ = new QLabel(QStringLiteral("認証中です。しばらくお待ちください..."), this);
    waitMessage_->setObjectName(QStringLiteral("waitMessage"));
    waitMessage_->setStyleSheet(QStringLiteral("color: red;"));
    waitMessage_->setVisible(false);
    // Its line is kept while it is hidden: the fixed-size dialog has room for
    // it and cuts nothing when it appears.
    QSizePolicy keepsItsLine = waitMessage_->sizePolicy();
    keepsItsLine.setRetainSizeWhenHidden(true);
    waitMessage_->setSizePolicy(keepsItsLine);
    layout->addWidget(waitMessage_);

    auto* hint = new QLabel(
        QStringLiteral("セキュリティソフトをお使いの方でうまくダウンロードができない場合は"
                       "セキュリティソフトを切って、再度お試しください。"),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    const DialogButtons buttons = addOkCancelButtons(this, layout);
    okButton_ = buttons.ok;
    cancelButton_ = buttons.cancel;
    okButton_->setDefault(true);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QVBoxLayout(panel);
    auto* proxyText =
        new QLabel(QStringLiteral("プロキシサーバーを使用している場合、下のボタンを押して"
                                  "設定を行ってください。(正常に接続できていれば設定する"
                                  "必要はありません)"),
                   panel);
    proxyText->setWordWrap(true);
    proxyButton_ = new QPushButton(QStringLiteral("プロキシサーバーの設定"), panel);
    proxyButton_->setObjectName(QStringLiteral("proxyButton"));
    panelLayout->addWidget(proxyText);
    panelLayout->addWidget(proxyButton_);
    layout->addWidget(panel);

    // The sign-in of the last try.
    const widgets::StoredSignIn stored = widgets::Settings().signIn();
    // The stored provider index selects the matching entry in the provider list.
    providerList_->setCurrentIndex(stored.provider);
    userIdEdit_->setText(stored.userId);
    if (!stored.password.isEmpty()) {
        auto plain = online::decryptPassword(utf8(stored.password));
        // A stored password that cannot be deciphered leaves the field empty and shows the
        // cipher's error instead.
        if (plain)
            passwordEdit_->setText(qs(*plain));
        else
            session_.message(this, qs(plain.error().message));
    }

    connect(providerList_, &QComboBox::currentIndexChanged, this, [this] { updateOK(); });
    connect(userIdEdit_, &QLineEdit::textChanged, this, [this] { updateOK(); });
    connect(passwordEdit_, &QLineEdit::textChanged, this, [this] { updateOK(); });
    connect(okButton_, &QPushButton::clicked, this, &SignInDialog::signIn);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(proxyButton_, &QPushButton::clicked, this, &SignInDialog::editProxy);
    // Called once by hand, since the restored values were set before the signals were connected.
    updateOK();
    setFixedSize(sizeHint());
}

void SignInDialog::updateOK() {
    // All three must be non-empty; the provider's text is checked too, so an unselected provider
    // also disables OK.
    okButton_->setEnabled(!providerList_->currentText().isEmpty() &&
                          !userIdEdit_->text().isEmpty() && !passwordEdit_->text().isEmpty());
}

void SignInDialog::editProxy() {
    OptionsDialog dialog(session_.proxy, this);
    // runModal wraps the nested exec, which blocks until the proxy dialog closes and changes
    // session_.proxy in place.
    session_.prompts.runModal(dialog, [&dialog] { dialog.exec(); });
}

void SignInDialog::signIn() {
    waitMessage_->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The repaint and the event pass make the wait message and cursor show before prepare blocks
    // the event loop.
    repaint();
    QApplication::processEvents();

    // The credentials are stored before they are checked.
    {
        // The settings live only in this block, so they are written and released before the
        // download starts.
        widgets::Settings settings;
        // Never stored in plain text: without the cipher no password is stored.
        const auto enciphered = online::encryptPassword(utf8(passwordEdit_->text()));
        settings.setSignIn({providerList_->currentIndex(), userIdEdit_->text(),
                            enciphered ? qs(*enciphered) : QString()});
        settings.sync();
    }

    // The download dialog is parented to this dialog's parent, not to this one, so it still shows
    // after this dialog is hidden.
    DownloadDialog download(session_, parentWidget());
    const Status prepared =
        download.prepare(providerList_->currentText(), userIdEdit_->text(), passwordEdit_->text());
    // The cursor is restored on both paths, so the override set above never outlasts this call.
    if (!prepared) {
        session_.message(this, qs(prepared.error().message));
    }
    QApplication::restoreOverrideCursor();
    if (!prepared) {
        waitMessage_->setVisible(false);
        return; // stays open for another try
    }
    // The sign-in dialog hides while the download runs and is accepted only once the download's
    // dialog has closed.
    hide();
    session_.prompts.runModal(download, [&download] { download.exec(); });
    accept();
}

// Builds the dialog on the stack and runs it modally, so it is destroyed when this returns.
void showSignIn(OnlineSession& session, QWidget* parent) {
    SignInDialog dialog(session, parent);
    session.prompts.runModal(dialog, [&dialog] { dialog.exec(); });
}

} // namespace velmar::views
