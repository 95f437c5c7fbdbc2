#pragma once

#include <QCoreApplication>
#include <QJSEngine>
#include <QQmlEngine>

// One instance per process for the native QML singletons. The engine must not own it:
// tests create one engine per file, and an engine-owned instance would be deleted with
// the first of them. The instance goes away with the application object instead.
template <typename T>
class Singleton
{
public:
    static T *getInstance()
    {
        static T *const created = [] {
            T *object = new T();
            QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
            instance() = object;
            if (QCoreApplication::instance())
                qAddPostRoutine(&Singleton<T>::destroy);
            return object;
        }();
        Q_UNUSED(created);
        return instance();
    }

private:
    static T *&instance()
    {
        static T *object = nullptr;
        return object;
    }
    static void destroy()
    {
        delete instance();
        instance() = nullptr;
    }
};

// Gives a QML_SINGLETON class the factory the engine calls; both arguments are ignored.
#define KELMOR_SINGLETON_FACTORY(Class)                                   \
public:                                                                    \
    static Class *create(QQmlEngine *, QJSEngine *)                        \
    {                                                                      \
        return Singleton<Class>::getInstance();                           \
    }
