/* A camera for machines without one. The device provider lists a single "Video/Source"
 * device with the properties a real camera provider gives (a device path, marked as the
 * default) and raw video caps; the element it creates is a live videotestsrc. */
#include <gst/gst.h>

#define KELMOR_TEST_CAMERA_PATH "/dev/kelmor-test-camera"

/* The device */

#define KELMOR_TYPE_TEST_CAMERA_DEVICE (kelmor_test_camera_device_get_type())
G_DECLARE_FINAL_TYPE(KelmorTestCameraDevice, kelmor_test_camera_device, KELMOR, TEST_CAMERA_DEVICE, GstDevice)

struct _KelmorTestCameraDevice
{
    GstDevice parent;
};

G_DEFINE_TYPE(KelmorTestCameraDevice, kelmor_test_camera_device, GST_TYPE_DEVICE)

static GstElement *kelmor_test_camera_device_create_element(GstDevice *device, const gchar *name)
{
    (void)device;
    GstElement *source = gst_element_factory_make("videotestsrc", name);
    if (source)
        /* Like a camera: frames come at the camera's pace, and a still capture waits for the next one. */
        g_object_set(source, "is-live", TRUE, NULL);
    return source;
}

static void kelmor_test_camera_device_class_init(KelmorTestCameraDeviceClass *klass)
{
    GST_DEVICE_CLASS(klass)->create_element = kelmor_test_camera_device_create_element;
}

static void kelmor_test_camera_device_init(KelmorTestCameraDevice *self)
{
    (void)self;
}

static GstDevice *kelmor_test_camera_device_new(void)
{
    GstCaps *caps = gst_caps_from_string(
        "video/x-raw, format=(string)I420, width=(int)640, height=(int)480, framerate=(fraction)30/1; "
        "video/x-raw, format=(string)I420, width=(int)1280, height=(int)720, framerate=(fraction)30/1");
    GstStructure *properties = gst_structure_new("kelmor-test-camera",
        "device.path", G_TYPE_STRING, KELMOR_TEST_CAMERA_PATH,
        "device.api", G_TYPE_STRING, "kelmor-test",
        "is-default", G_TYPE_BOOLEAN, TRUE,
        NULL);
    GstDevice *device = g_object_new(KELMOR_TYPE_TEST_CAMERA_DEVICE,
        "display-name", "Kelmor test camera",
        "device-class", "Video/Source",
        "caps", caps,
        "properties", properties,
        NULL);
    gst_caps_unref(caps);
    gst_structure_free(properties);
    return device;
}

/* The provider: no start(), so a device monitor probes it and adds what probe() lists. */

#define KELMOR_TYPE_TEST_CAMERA_PROVIDER (kelmor_test_camera_provider_get_type())
G_DECLARE_FINAL_TYPE(KelmorTestCameraProvider, kelmor_test_camera_provider, KELMOR, TEST_CAMERA_PROVIDER, GstDeviceProvider)

struct _KelmorTestCameraProvider
{
    GstDeviceProvider parent;
};

G_DEFINE_TYPE(KelmorTestCameraProvider, kelmor_test_camera_provider, GST_TYPE_DEVICE_PROVIDER)

static GList *kelmor_test_camera_provider_probe(GstDeviceProvider *provider)
{
    (void)provider;
    return g_list_append(NULL, gst_object_ref_sink(kelmor_test_camera_device_new()));
}

static void kelmor_test_camera_provider_class_init(KelmorTestCameraProviderClass *klass)
{
    GstDeviceProviderClass *provider_class = GST_DEVICE_PROVIDER_CLASS(klass);
    provider_class->probe = kelmor_test_camera_provider_probe;
    gst_device_provider_class_set_static_metadata(provider_class,
        "Kelmor test camera", "Source/Video",
        "Lists one test camera that shows the videotestsrc picture",
        "Kelmor developers");
}

static void kelmor_test_camera_provider_init(KelmorTestCameraProvider *self)
{
    (void)self;
}

static gboolean plugin_init(GstPlugin *plugin)
{
    return gst_device_provider_register(plugin, "kelmortestcameraprovider", GST_RANK_PRIMARY,
                                        KELMOR_TYPE_TEST_CAMERA_PROVIDER);
}

#define PACKAGE "kelmor"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, kelmortestcamera,
                  "Test camera of the Kelmor project", plugin_init, "1.0", "MIT/X11", PACKAGE,
                  "https://kelmor.local/")
