import QtQuick
import QtTest
import Kelmor

// The script-facing surface of the HTTP client: types, enumeration, chaining, signals.
TestCase {
    id: testCase
    name: "Network"
    when: windowShown

    Component {
        id: callableComponent
        NetworkCallable {}
    }

    function initTestCase() {
        failOnWarning(/.*/)
    }

    function test_cacheModes() {
        compare(NetworkType.NoCache, 0)
        compare(NetworkType.RequestFailedReadCache, 1)
        compare(NetworkType.IfNoneCacheRequest, 2)
        compare(NetworkType.FirstCacheThenRequest, 4)
    }

    function test_defaults() {
        compare(Network.timeout, 5000)
        compare(Network.retry, 3)
        compare(Network.openLog, false)
        verify(Network.cacheDir.endsWith("network"))
    }

    function test_chainedRequestReportsOnTheCallable() {
        var events = []
        var failure = null
        var intercepted = null
        Network.setInterceptor(function (params) { intercepted = params })
        var callable = callableComponent.createObject(testCase)
        callable.start.connect(function () { events.push("start") })
        callable.error.connect(function (status, errorString, result) {
            events.push("error")
            failure = { status: status, errorString: errorString, result: result }
        })
        callable.finish.connect(function () { events.push("finish") })
        // Nothing listens on port 1: the connection is refused.
        var params = Network.postJson("http://127.0.0.1:1/x")
        verify(params.add("obj", { "a": [1, 2] }).addHeader("Authorization", "Bearer t")
               .setRetry(1).setTimeout(2000).setCacheMode(NetworkType.NoCache).openLog(null) === params)
        params.go(callable)
        verify(intercepted === params)
        tryVerify(function () { return events.length === 3 }, 5000)
        compare(events, ["start", "error", "finish"])
        compare(failure.status, 0)
        verify(failure.errorString.length > 0)
        compare(failure.result, "")
        Network.setInterceptor(undefined)
        callable.destroy()
    }
}
