#include "views/options_dialog.h"

#include "views/dialog_buttons.h"
#include "views/online_session.h"
#include "widgets/qt_text.h"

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

OptionsDialog::OptionsDialog(online::ProxySettings& proxy, QWidget* parent)
    : QDialog(parent), proxy_(proxy) {
    setObjectName(QStringLiteral("optionsDialog"));
    setWindowTitle(QStringLiteral("プロキシサーバーの設定"));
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

    const DialogButtons buttons = addOkCancelButtons(this, layout);
    okButton_ = buttons.ok;
    cancelButton_ = buttons.cancel;
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &OptionsDialog::storeProxy);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint());
}

void OptionsDialog::storeProxy() {
    proxy_.host = utf8(addressEdit_->text());
    proxy_.port = portEdit_->value();
    proxy_.user = utf8(userIdEdit_->text());
    proxy_.password = utf8(passwordEdit_->text());
    accept();
}

} // namespace velmar::views
