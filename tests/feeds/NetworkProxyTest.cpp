/*
 * Tests that NetworkProxy::apply sends downloads through a manually configured HTTP proxy, and
 * that ProxyConfig::isManual rejects incomplete manual settings. The proxy is a local test server
 * that records each request it receives.
 */
#include "core/NetworkProxy.h"
#include "feeds/FeedDownloader.h"
#include "support/TestHttpServer.h"
#include "support/WaitForDownload.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using test::TestHttpServer;

// The smallest RSS body the proxy needs to return for the download to complete.
const QByteArray kRss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>P</title></channel></rss>";

// Put back what the program starts with, for the tests after this one.
struct SystemProxyAfterwards {
  // The destructor restores the default proxy configuration even when an assertion ends the test
  // early.
  ~SystemProxyAfterwards() { NetworkProxy::apply(ProxyConfig()); }
};

TEST(NetworkProxy, AManualHttpProxyCarriesTheDownloads) {
  SystemProxyAfterwards restore;
  TestHttpServer proxy;
  // The wildcard route answers any path with the RSS body.
  proxy.route(QStringLiteral("*"), {.body = kRss});
  ProxyConfig config;
  config.mode = ProxyConfig::Mode::Http;
  config.host = QStringLiteral("127.0.0.1");
  config.port = proxy.port();
  NetworkProxy::apply(config);

  // A host that does not resolve: only the proxy can answer for it.
  DownloadOptions options;
  options.url = QUrl(QStringLiteral("http://feeds.invalid/news.xml"));
  const DownloadResult result = test::fetchOnce(options);
  EXPECT_TRUE(result.completed()) << result.errorMessage.toStdString();
  EXPECT_EQ(result.body, kRss);
  ASSERT_EQ(proxy.requests().size(), 1u);
  // Through a proxy the request carries the full absolute URL, so the recorded path is the whole
  // address.
  EXPECT_EQ(proxy.requests().front().path, "http://feeds.invalid/news.xml");
}

TEST(NetworkProxy, AnIncompleteManualProxyMeansTheSystems) {
  // Manual mode with no host, manual mode with port 0, a blank host with a port above 65535, and
  // System mode with full details all count as not manual.
  const ProxyConfig cases[] = {
      {ProxyConfig::Mode::Http, QString(), 8080, QString()},
      {ProxyConfig::Mode::Socks5, QStringLiteral("proxy.test"), 0, QString()},
      {ProxyConfig::Mode::Http, QStringLiteral("  "), 70000, QString()},
      {ProxyConfig::Mode::System, QStringLiteral("proxy.test"), 8080, QString()},
  };
  for (const ProxyConfig& config : cases) EXPECT_FALSE(config.isManual()) << config.host.toStdString();
  EXPECT_TRUE((ProxyConfig{ProxyConfig::Mode::Socks5, QStringLiteral("proxy.test"), 1080, QString()}.isManual()));
}

}  // namespace
}  // namespace tidewell
