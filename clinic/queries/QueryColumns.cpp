/*
 * Builds the grid column descriptions and the buttons that the query windows share. A number
 * column starts from a text column and adds a formatter and right alignment. A money column starts
 * from a number column and replaces only the formatter, so it keeps the right alignment.
 */
#include "clinic/queries/QueryColumns.h"

#include "platform/db/Row.h"

GridColumn textColumn(const char* field, int displayWidth, const char* title)
{
    GridColumn column;
    column.field = QString::fromUtf8(field);
    column.title = title ? QString::fromUtf8(title) : QString();
    column.displayWidth = displayWidth;
    return column;
}

GridColumn numberColumn(const char* field, int displayWidth)
{
    GridColumn column = textColumn(field, displayWidth);
    // A null value shows as an empty cell, not as zero; any other value goes through valueDecimal.
    column.format = [](const QVariant& v) { return v.isNull() ? QString() : valueDecimal(v).toString(); };
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return column;
}

GridColumn moneyColumn(const char* field, int displayWidth)
{
    GridColumn column = numberColumn(field, displayWidth);
    column.format = [](const QVariant& v) { return v.isNull() ? QString() : valueDecimal(v).toMoneyText(); };
    return column;
}

QPushButton* queryButton(const char* objectName, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(objectName));
    return button;
}
