# Settings of the build. They end up in the generated Info.plist files and are read from the
# bundle at run time. Keys and passwords stay empty unless given on the command line.
set(VELMORA_BUNDLE_IDENTIFIER "com.velmora.app" CACHE STRING "Bundle identifier of the application")
set(VELMORA_FRAMEWORK_IDENTIFIER "com.velmora.framework" CACHE STRING "Bundle identifier of the framework")
set(VELMORA_SHORT_VERSION "1.0.0" CACHE STRING "CFBundleShortVersionString")
set(VELMORA_BUNDLE_VERSION "100" CACHE STRING "CFBundleVersion")
set(VELMORA_SLIDES_BASE_URL "https://slides.velmora.com" CACHE STRING "Origin of the slides service")
set(VELMORA_HELPDESK_HOST "velmora.freshdesk.com" CACHE STRING "Helpdesk API host")
set(VELMORA_HELPDESK_API_KEY "" CACHE STRING "Helpdesk API key (secret)")
set(VELMORA_PRODUCT_SITE_HOST "www.velmora.com" CACHE STRING "Product web site host")
set(VELMORA_HELP_SITE_HOST "help.velmora.com" CACHE STRING "Help site host")
set(VELMORA_ERROR_TRACKER_API_KEY "" CACHE STRING "Error tracker API key (secret, 32 hex characters)")
set(VELMORA_FEED_URL "https://updates.velmora.com/appcast.xml" CACHE STRING "Update feed (SUFeedURL)")
