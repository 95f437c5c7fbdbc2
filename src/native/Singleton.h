#pragma once

#include <QCoreApplication>
#include <QJSEngine>
#include <QQmlEngine>

#include <type_traits>

// Dynamic property carried by every instance made below; see isProcessSingleton().
inline constexpr char ProcessSingletonProperty[] = "_kelmorProcessSingleton";

inline void markProcessSingleton(QObject *object)
{
    object->setProperty(ProcessSingletonProperty, true);
}

// True for an object that every engine shares for the whole process: whoever deletes it on
// a script's behalf leaves the other views with a dangling object.
inline bool isProcessSingleton(const QObject *object)
{
    return object && object->property(ProcessSingletonProperty).toBool();
}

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
            T *object = nullptr;
            if constexpr (std::is_constructible_v<T, QObject *>)
                object = new T(nullptr);
            else
                object = new T(); // a private constructor, reached as a friend

            QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
            markProcessSingleton(object);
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
// The factory is defined out of line (KELMOR_SINGLETON_DEFINE in the class's source file), so
// the one instance lives in the module's library: a test or tool that links the library and
// calls create() gets the same object as the views.
// On Qt 6.4 the engine prefers a default constructor to create(): a singleton class must not
// be default-constructible (give its constructor a parameter without default, or make it
// private and leave the friend declaration below to reach it).
#define KELMOR_SINGLETON_FACTORY(Class)                                   \
    friend class Singleton<Class>;                                         \
public:                                                                    \
    static Class *create(QQmlEngine *, QJSEngine *);

#define KELMOR_SINGLETON_DEFINE(Class)                                    \
    Class *Class::create(QQmlEngine *, QJSEngine *)                        \
    {                                                                      \
        return Singleton<Class>::getInstance();                           \
    }
