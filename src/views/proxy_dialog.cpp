/*
 * Builds a modal form that edits a proxy's address, port and optional credentials in place. The
 * constructor fills its fields from the referenced online::ProxySettings, and only btnOKClick
 * writes them back, all four at once, before accepting. Cancel rejects and leaves the settings
 * untouched. Only a reference to the settings is kept, so the caller's object must outlive the
 * dialog.
 */
#include "views/proxy_dialog.h"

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

TfrmOption::TfrmOption(online::ProxySettings& proxy, QWidget* parent)
    : QDialog(parent), proxy_(proxy) {
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("プロキシサーバーの設定"));
    // With the customize hint and only the title hint, the frame shows the title bar but no close,
    // minimize or maximize button, so the OK and Cancel buttons below are the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    auto* text =
        new QLabel(QStringLiteral("プロキシサーバーの設定をしてください。(正常に接続できていれば"
                                  "設定する必要はありません)"),
                   this);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto* form = new QFormLayout;
    txtAdress_ = new QLineEdit(qs(proxy.ProxyAddress), this);
    txtAdress_->setObjectName(QStringLiteral("txtAdress"));
    txtPort_ = new QSpinBox(this);
    txtPort_->setObjectName(QStringLiteral("txtPort"));
    // Covers every 16-bit port number; setValue clamps a stored port outside this range to its
    // nearer end.
    txtPort_->setRange(0, 65535);
    txtPort_->setValue(proxy.ProxyPort);
    form->addRow(QStringLiteral("アドレス："), txtAdress_);
    form->addRow(QStringLiteral("ポート："), txtPort_);
    layout->addLayout(form);

    auto* group = new QGroupBox(QStringLiteral("認証(必要な場合のみ)"), this);
    auto* groupForm = new QFormLayout(group);
    txtID_ = new QLineEdit(qs(proxy.ProxyUser), group);
    txtID_->setObjectName(QStringLiteral("txtID"));
    txtPass_ = new QLineEdit(qs(proxy.ProxyPassword), group);
    txtPass_->setObjectName(QStringLiteral("txtPass"));
    // The echo mode only masks the text on screen; btnOKClick stores the password exactly as
    // typed.
    txtPass_->setEchoMode(QLineEdit::Password);
    groupForm->addRow(QStringLiteral("ID："), txtID_);
    groupForm->addRow(QStringLiteral("パスワード："), txtPass_);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK_ = new QPushButton(QStringLiteral("&OK"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("キャンセル(&C)"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    layout->addLayout(buttons);
    connect(btnOK_, &QPushButton::clicked, this, &TfrmOption::btnOKClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Fixed to the size hint only after every widget and layout is added, so the hint covers them
    // all.
    setFixedSize(sizeHint());
}

// The fields are copied back only here, so closing any other way leaves the settings as they were.
void TfrmOption::btnOKClick() {
    proxy_.ProxyAddress = utf8(txtAdress_->text());
    proxy_.ProxyPort = txtPort_->value();
    proxy_.ProxyUser = utf8(txtID_->text());
    proxy_.ProxyPassword = utf8(txtPass_->text());
    accept();
}

} // namespace velmar::views
