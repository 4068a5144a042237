#pragma once

#include "ComposerEditor.h"
#include "ComposerSession.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>

#include <memory>

// A composer's body bound to a real TextEdit as its window binds it, with no window; `editor` has no
// view when the edit could not be made.
struct BoundBody {
    std::unique_ptr<QQuickItem> edit;
    std::unique_ptr<ComposerEditor> editor = std::make_unique<ComposerEditor>();

    BoundBody(QQmlEngine &engine, ComposerSession &session)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit { textFormat: TextEdit.RichText }", QUrl());
        edit.reset(qobject_cast<QQuickItem *>(component.create()));
        editor->setSession(&session);
        if (edit)
            editor->setTextDocument(edit->property("textDocument").value<QQuickTextDocument *>());
    }
};
