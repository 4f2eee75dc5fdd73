#pragma once

#include <QLabel>

namespace zk::cl {

// A label that shows its text exactly as written. The server's texts come from the operator's
// settings and from customers' account names; read as rich text, a single "<img>" in one of
// them would have the client load any file it names, a device without end among them.
inline QLabel* plainLabel(const QString& objectName, QWidget* parent,
                          const QString& text = QString()) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

}  // namespace zk::cl
