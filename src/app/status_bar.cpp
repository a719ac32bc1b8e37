#include "app/status_bar.h"

namespace velmar::app {

MainStatusBar::MainStatusBar(QWidget* parent)
    : QStatusBar(parent), caption_(new QLabel(QStringLiteral("Velmar"), this)),
      sort_(new QLabel(this)), gauge_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("statusBar"));
    caption_->setObjectName(QStringLiteral("captionStatus"));
    caption_->setMinimumWidth(120);
    sort_->setObjectName(QStringLiteral("sortStatus"));
    sort_->setMinimumWidth(160);
    gauge_->setObjectName(QStringLiteral("progressGauge"));
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->setTextVisible(false);
    gauge_->setFixedWidth(160);
    gauge_->setFixedHeight(14);
    addWidget(caption_);
    addWidget(sort_, 1);
    addPermanentWidget(gauge_);
}

void MainStatusBar::setSortText(const QString& text) {
    sort_->setText(text);
}

void MainStatusBar::setProgress(int percent) {
    gauge_->setValue(percent);
}

} // namespace velmar::app
