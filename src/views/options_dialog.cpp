/*
 * Builds the proxy form and, when the dialog is built with prompts, a second group of stored
 * settings, then writes them back on OK. The proxy fields are read from and written into the
 * caller's ProxySettings by reference, so the caller sees an edit only after OK succeeds. With
 * prompts present, OK first runs storeSettings. It checks the CA file, enciphers the history
 * password and tries the history server before anything reaches widgets::Settings. On any failure
 * the message is shown and the dialog stays open; Cancel rejects and changes neither the proxy nor
 * the settings.
 */
#include "views/options_dialog.h"

#include "online/ca_file.h"
#include "online/password_cipher.h"
#include "session/history_server.h"
#include "views/dialog_buttons.h"
#include "views/online_session.h"
#include "widgets/qt_text.h"
#include "widgets/settings.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmar::views {

using widgets::qs;
using widgets::utf8;

// Leaves prompts_ null and home_ empty, so build skips the stored-settings group and storeProxy
// skips storeSettings. The four history and CA edits stay nullptr.
OptionsDialog::OptionsDialog(online::ProxySettings& proxy, QWidget* parent)
    : QDialog(parent), proxy_(proxy) {
    build();
}

// Keeps a pointer to prompts, which must outlive the dialog; a non-null prompts_ is what turns on
// the stored-settings group.
OptionsDialog::OptionsDialog(online::ProxySettings& proxy, const std::filesystem::path& home,
                             widgets::Prompts& prompts, QWidget* parent)
    : QDialog(parent), proxy_(proxy), home_(home), prompts_(&prompts) {
    build();
}

void OptionsDialog::build() {
    // The fields start from the proxy as it stands when the dialog opens, and nothing is written
    // back until storeProxy.
    const online::ProxySettings& proxy = proxy_;
    setObjectName(QStringLiteral("optionsDialog"));
    setWindowTitle(QStringLiteral("プロキシサーバーの設定"));
    // These hints give a title bar without the system buttons, so OK, Cancel and Esc are the ways
    // out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    auto* text =
        new QLabel(QStringLiteral("プロキシサーバーの設定をしてください。(正常に接続できていれば"
                                  "設定する必要はありません)"),
                   this);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto* form = new QFormLayout;
    addressEdit_ = new QLineEdit(qs(proxy.host), this);
    addressEdit_->setObjectName(QStringLiteral("addressEdit"));
    portEdit_ = new QSpinBox(this);
    portEdit_->setObjectName(QStringLiteral("portEdit"));
    portEdit_->setRange(0, 65535);
    portEdit_->setValue(proxy.port);
    form->addRow(QStringLiteral("アドレス："), addressEdit_);
    form->addRow(QStringLiteral("ポート："), portEdit_);
    layout->addLayout(form);

    auto* group = new QGroupBox(QStringLiteral("認証(必要な場合のみ)"), this);
    auto* groupForm = new QFormLayout(group);
    userIdEdit_ = new QLineEdit(qs(proxy.user), group);
    userIdEdit_->setObjectName(QStringLiteral("userIdEdit"));
    passwordEdit_ = new QLineEdit(qs(proxy.password), group);
    passwordEdit_->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit_->setEchoMode(QLineEdit::Password);
    groupForm->addRow(QStringLiteral("ID："), userIdEdit_);
    groupForm->addRow(QStringLiteral("パスワード："), passwordEdit_);
    layout->addWidget(group);
    // Must run after the QVBoxLayout is set on the dialog, because buildStoredSettings reaches it
    // through layout(), and before the buttons, so the group sits above them.
    if (prompts_) {
        buildStoredSettings();
    }

    const DialogButtons buttons = addOkCancelButtons(this, layout);
    okButton_ = buttons.ok;
    cancelButton_ = buttons.cancel;
    okButton_->setDefault(true);
    // OK doesn't accept directly; storeProxy decides whether the dialog closes.
    connect(okButton_, &QPushButton::clicked, this, &OptionsDialog::storeProxy);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // Fixes the dialog at its layout's size hint, which includes the optional group when it is
    // built.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void OptionsDialog::buildStoredSettings() {
    const widgets::Settings settings;
    auto* group = new QGroupBox(QStringLiteral("履歴データベースと証明書"), this);
    group->setObjectName(QStringLiteral("storedSettings"));
    auto* form = new QFormLayout(group);
    historyServerEdit_ = new QLineEdit(settings.historyServer(), group);
    historyServerEdit_->setObjectName(QStringLiteral("historyServerEdit"));
    historyServerEdit_->setPlaceholderText(
        QStringLiteral("サーバー名:パス（空欄: このPCのQV.FDB）"));
    form->addRow(QStringLiteral("履歴データベースのサーバー："), historyServerEdit_);
    // The server's user and password (history-server init prints them); the
    // password is kept enciphered.
    historyUserEdit_ = new QLineEdit(settings.historyUser(), group);
    historyUserEdit_->setObjectName(QStringLiteral("historyUserEdit"));
    historyUserEdit_->setPlaceholderText(QStringLiteral("空欄: SYSDBA"));
    form->addRow(QStringLiteral("サーバーのユーザー："), historyUserEdit_);
    // An empty stored value gives an empty password without deciphering. A stored value that fails
    // to decipher also leaves the field empty, so a save then stores the enciphered empty text in
    // its place.
    const std::string stored = utf8(settings.historyPassword());
    const auto password =
        stored.empty() ? Result<std::string>(std::string()) : online::decryptPassword(stored);
    historyPasswordEdit_ = new QLineEdit(password ? qs(*password) : QString(), group);
    historyPasswordEdit_->setObjectName(QStringLiteral("historyPasswordEdit"));
    historyPasswordEdit_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("サーバーのパスワード："), historyPasswordEdit_);
    auto* caRow = new QHBoxLayout;
    caFileEdit_ = new QLineEdit(settings.caFile(), group);
    caFileEdit_->setObjectName(QStringLiteral("caFileEdit"));
    caFileEdit_->setPlaceholderText(QStringLiteral("空欄: システムの証明書"));
    auto* browse = new QPushButton(QStringLiteral("参照..."), group);
    browse->setObjectName(QStringLiteral("caFileButton"));
    caRow->addWidget(caFileEdit_, 1);
    caRow->addWidget(browse);
    form->addRow(QStringLiteral("CA証明書ファイル："), caRow);
    auto* note =
        new QLabel(QStringLiteral("履歴データベースの場所は次回の起動から使われます。"), group);
    note->setWordWrap(true);
    form->addRow(note);
    // layout() is the QVBoxLayout made in build, so this cast holds only because build has already
    // set it.
    qobject_cast<QBoxLayout*>(layout())->addWidget(group);
    // The chooser opens at the current text, and an empty answer leaves the field as it was.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = prompts_->openFile(
            this, QStringLiteral("CA証明書ファイルを選んでください"), caFileEdit_->text(),
            QStringLiteral("証明書 (*.pem *.crt *.cer);;すべてのファイル (*)"));
        if (!chosen.isEmpty()) {
            caFileEdit_->setText(chosen);
        }
    });
}

// Nothing is stored unless every check passes: a failure of the CA check, the cipher or the server
// trial returns before Settings is opened for writing, so all four stored values stay as they
// were.
Status OptionsDialog::storeSettings() {
    const QString server = historyServerEdit_->text().trimmed();
    const QString caFile = caFileEdit_->text().trimmed();
    if (Status ca = online::checkCaFile(widgets::pathOf(caFile)); !ca) {
        return ca;
    }
    const QString user = historyUserEdit_->text().trimmed();
    // Unlike the other three fields, the password isn't trimmed, so leading and trailing spaces
    // are part of it.
    const std::string password = utf8(historyPasswordEdit_->text());
    auto enciphered = online::encryptPassword(password);
    if (!enciphered) {
        return enciphered.error();
    }
    // The trial uses the values about to be saved, with the plain password, and home_ as given to
    // the constructor.
    if (Status tried = session::tryHistoryServer(home_, utf8(server), utf8(user), password);
        !tried) {
        return tried;
    }
    widgets::Settings settings;
    settings.setHistoryServer(server);
    settings.setHistoryUser(user);
    settings.setHistoryPassword(qs(*enciphered));
    settings.setCaFile(caFile);
    settings.sync();
    return okStatus();
}

void OptionsDialog::storeProxy() {
    // Only the full dialog stores settings. When that fails the proxy is left unchanged too.
    if (prompts_) {
        if (const Status stored = storeSettings(); !stored) {
            prompts_->message(this, qs(stored.error().message));
            return; // stays open for a correction
        }
    }
    // The proxy fields are copied untrimmed into the caller's ProxySettings before accept.
    proxy_.host = utf8(addressEdit_->text());
    proxy_.port = portEdit_->value();
    proxy_.user = utf8(userIdEdit_->text());
    proxy_.password = utf8(passwordEdit_->text());
    accept();
}

} // namespace velmar::views
