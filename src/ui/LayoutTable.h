// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Binder;
class QWidget;

// Forms with many controls are declared as data: one row per control, read like a layout table
// (kind, caption, column or name, left, top, width, height, limit), and made by one builder.
// Bound forms name every input by its column, so one call binds them all.
namespace form {

enum class Kind {
    Label, // a caption: of the input its `buddy` names, else of the input right after it
    Value, // a label showing its column, named by its caption (or its label's) for screen readers
    Frame, // a titled frame; rows naming it in `in` lie inside it
    Panel, // a coloured panel; rows naming it in `in` lie inside it
    Check, // a check box storing ticked or clear
    Line,  // one line of text
    Plain, // plain text over several lines, held to the column's limit
    Rich,  // formatted text
    Combo, // an editable drop-down keeping typed text
};

struct Style {
    QColor background = {}; // invalid: the window's
    QColor foreground = {}; // invalid: the window's
    QString family = {};    // with `points`; empty: the dialogs' family
    double points = 0;      // 0: the window's font size
    bool bold = false;
    bool borderless = false;
    bool readOnly = false;
    bool captionLeft = false; // a check box with its caption on the left
    bool centred = false;
    bool wrapped = false;   // a label's caption broken over lines to fit its width
    QStringList items = {}; // a drop-down's list
};

struct Item {
    Kind kind;
    QString caption; // shown text; an input's or a value's accessible name
    QString name;    // objectName: the bound column, or the name of a label, frame or panel
    int left;        // twips, from the corner of what it lies in
    int top;
    int width;
    int height;
    int limit = 0;   // most characters a line takes (a bound one takes its column's)
    QString in = {}; // the page, frame or panel it lies in (its caption or name); empty: parent
    Style style = {};
    // A label's input, by name, wherever its row stands: a caption placed apart from its box says
    // whose it is, so another row put between them cannot take it.
    QString buddy = {};
    // What a screen reader calls an input, where its caption alone would name two inputs of the
    // window alike ("Dx" of two rows); empty: its caption.
    QString heardAs = {};
};

// Makes the rows in order, each on `parent` or in the container its `in` names (given in
// `containers` or made by an earlier row), placed in twips. With a binder every input is bound to
// its column. An input's or a value's accessible name is its caption (without a closing colon),
// or its label's: the label naming it as its buddy, else a label in the row right before it. The
// widgets come back in row order.
QList<QWidget*> build(QWidget* parent, const QList<Item>& items, Binder* binder = nullptr,
                      QHash<QString, QWidget*> containers = {});

} // namespace form
