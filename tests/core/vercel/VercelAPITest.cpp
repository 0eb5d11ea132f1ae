#include "core/vercel/VercelAPI.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <variant>

using namespace std::chrono_literals;
using Request = LoopbackHttpServer::Request;
using Response = LoopbackHttpServer::Response;

namespace {

const QString token = QStringLiteral("vc_test_7f3K9xQ2");
const QByteArray userBody = R"({"user": {"uid": "u_Zm8Qx", "email": "ana@acme.dev", "name": null,
    "username": "ana", "avatar": null, "softBlock": null, "billing": {"plan": "hobby"}}})";

class VercelAPITest : public ::testing::Test {
protected:
    LoopbackHttpServer server;
    VercelAPI api{token, server.baseUrl()};

    // Runs the loop until the request is over (QCoro::waitFor needs a default-constructible
    // result, which a RequestResult is not).
    template <typename T = UserResponse>
    RequestResult<T> get(const VercelAPI& client, const QString& path = "/v2/user",
                         VercelAPI::Query query = {}) {
        std::optional<RequestResult<T>> result;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            result.emplace(co_await client.get<T>(path, std::move(query)));
        }());
        return std::move(*result);
    }
};

TEST_F(VercelAPITest, SendsTheBearerTokenAndTheQueryAndFollowsARedirect) {
    server.route("/v2/user", [](const Request&) { return Response::redirect("/v2/user/moved"); });
    server.route("/v2/user/moved", [](const Request&) { return Response::chunkedJson(userBody); });
    server.route("/v9/projects",
                 [](const Request&) { return Response::json(R"({"projects":[]})"); });
    const VercelAPI::Query query{{"limit", "100"}, {"search", "a&b=c+d e/é✓?#%"}, {"teamId", "t"}};

    const RequestResult<UserResponse> result = get(api);
    ASSERT_TRUE(get<ProjectsResponse>(api, "/v9/projects", query));

    ASSERT_TRUE(result) << result.error().message().toStdString();
    EXPECT_EQ(result->user.username, QStringLiteral("ana"));
    EXPECT_FALSE(result->user.name.has_value());
    // Qt 6.4 now and then repeats the first request on its connection before following.
    ASSERT_EQ(server.requestsTo("/v2/user/moved").size(), 1);
    const QSet<QByteArray> stackDefaults{"host", "connection", "accept-encoding", "accept-language",
                                         "user-agent"};
    for (const Request& sent : server.requests()) {
        EXPECT_EQ(sent.method, "GET");
        // Compared without printing: the token must not reach the test's output.
        EXPECT_TRUE(sent.headerValues("authorization") ==
                    QList<QByteArray>{"Bearer " + token.toUtf8()})
            << "expected exactly one Authorization header carrying the bearer token";
        for (const auto& header : sent.headers) {
            const QByteArray name = header.first.toLower();
            EXPECT_TRUE(name == "authorization" || stackDefaults.contains(name)) << name.data();
        }
    }
    EXPECT_FALSE(server.requestsTo("/v2/user/moved").first().hasQuery);
    EXPECT_EQ(server.requestsTo("/v9/projects").first().queryItems(), query);
}

TEST(VercelAPIAddress, JoinsBaseAndPathWithOneSeparator) {
    const auto url = [](const char* base, const char* path, VercelAPI::Query query = {}) {
        return VercelAPI(token, QUrl(base)).requestUrl(path, query).toEncoded();
    };
    EXPECT_EQ(url("https://api.vercel.com", "/v2/user"), "https://api.vercel.com/v2/user");
    EXPECT_EQ(url("https://api.vercel.com/", "/v2/user"), "https://api.vercel.com/v2/user");
    EXPECT_EQ(url("http://127.0.0.1:8080/proxy/", "/v2/teams", {{"limit", "100"}}),
              "http://127.0.0.1:8080/proxy/v2/teams?limit=100");
    EXPECT_EQ(url("https://api.vercel.com", "/v3/deployments/dpl_1/events",
                  {{"builds", "1"}, {"limit", "-1"}}),
              "https://api.vercel.com/v3/deployments/dpl_1/events?builds=1&limit=-1");
}

// What each failure of the server or the connection becomes: a kind the engine acts on.
TEST_F(VercelAPITest, EveryFailureBecomesAnAPIErrorOrATransportError) {
    using Expected = std::variant<APIError, QNetworkReply::NetworkError>;
    const QByteArray huge(16 * 1024 * 1024 + 1, ' ');
    struct Case {
        const char* name;
        Response answer;
        Expected expected;
    };
    const QList<Case> cases{
        {"401", Response::vercelError(401, "unauthorized", "x"), APIError::unauthorized()},
        {"403 invalidToken", Response::vercelError(403, "forbidden", "x"),
         APIError::unauthorized()},
        // Vercel's 403 for a scope out of the token's reach, and for a team that wants SAML.
        {"403",
         Response::json(R"({"error":{"code":"forbidden","message":"You don't have )"
                        R"(permission to access this resource."}})",
                        403),
         APIError::forbidden()},
        {"403 saml",
         Response::json(R"({"error":{"code":"forbidden","saml":true,)"
                        R"("teamId":"team_1","scope":"acme","enforced":true}})",
                        403),
         APIError::forbidden(true)},
        {"403 saml not enforced",
         Response::json(R"({"error":{"code":"forbidden","saml":true,"teamId":null,)"
                        R"("scope":"ana","enforced":false}})",
                        403),
         APIError::forbidden()},
        {"403 not json", Response{403, {}, "Forbidden"}, APIError::forbidden()},
        {"404", Response::vercelError(404, "not_found", "x"), APIError::http(404)},
        {"502", Response::vercelError(502, "bad_gateway", "x"), APIError::http(502)},
        {"204", Response::json("", 204), APIError::badResponse()},
        {"list", Response::json("[]"), APIError::badResponse()},
        {"html", Response::json("<html><body>Bad gateway</body></html>"), APIError::badResponse()},
        {"null name", Response::json(R"({"user":{"username":null}})"), APIError::badResponse()},
        {"number", Response::json(R"({"user":{"username":"a","email":4}})"),
         APIError::badResponse()},
        {"truncated", Response::chunkedJson(userBody.left(40), 4), APIError::badResponse()},
        // Just over the cap, announced (Content-Length) and unannounced (chunked).
        {"huge", Response::json(userBody + huge), APIError::badResponse()},
        {"huge chunked", Response::chunkedJson(userBody + huge, 1 << 20), APIError::badResponse()},
        {"silent", Response::never(), QNetworkReply::TimeoutError},
        {"cut", Response::cutMidBody(userBody), QNetworkReply::RemoteHostClosedError},
    };
    const VercelAPI impatient = api.withTimeout(150ms);
    EXPECT_EQ(api.timeout(), 20s);
    // A 429 also says when the next request may go.
    server.route("/v2/user", [](const Request&) {
        return Response::vercelError(429, "rate_limited", "x").withHeader("retry-after", "60");
    });
    const QDateTime before = QDateTime::currentDateTime();
    const RequestResult<UserResponse> limited = get(api);
    ASSERT_FALSE(limited);
    ASSERT_TRUE(limited.error().isRateLimited());
    const std::optional<QDateTime> retryAt = limited.error().apiError()->retryAt();
    ASSERT_TRUE(retryAt);
    EXPECT_GE(before.secsTo(*retryAt), 59);
    EXPECT_LE(before.secsTo(*retryAt), 61);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/v2/user", [&c](const Request&) { return c.answer; });
        const bool silent = c.answer.delivery == Response::Delivery::never;
        const RequestResult<UserResponse> result = get(silent ? impatient : api);
        ASSERT_FALSE(result);
        if (const auto* apiError = std::get_if<APIError>(&c.expected)) {
            ASSERT_NE(result.error().apiError(), nullptr);
            EXPECT_EQ(*result.error().apiError(), *apiError);
        } else {
            ASSERT_NE(result.error().transportError(), nullptr);
            EXPECT_EQ(result.error().transportError()->code,
                      std::get<QNetworkReply::NetworkError>(c.expected));
            EXPECT_EQ(result.error().message(), result.error().transportError()->description);
        }
    }
    EXPECT_TRUE(RequestError(APIError::unauthorized()).isUnauthorized());
    EXPECT_FALSE(RequestError(APIError::http(401)).isUnauthorized());

    server.setRefusing(true);
    const RequestResult<UserResponse> refused = get(api);
    ASSERT_FALSE(refused);
    ASSERT_NE(refused.error().transportError(), nullptr);
    EXPECT_EQ(refused.error().transportError()->code, QNetworkReply::ConnectionRefusedError);

    // A file: base answers without any HTTP status, like a response of another protocol.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("v2")));
    QFile file(dir.filePath(QStringLiteral("v2/user")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(userBody) > 0);
    file.close();
    const RequestResult<UserResponse> local =
        get(VercelAPI(token, QUrl::fromLocalFile(dir.path())));
    ASSERT_FALSE(local);
    ASSERT_NE(local.error().apiError(), nullptr);
    EXPECT_EQ(*local.error().apiError(), APIError::badResponse());
}

TEST(VercelAPIBase, AcceptsHttpsAnywhereAndHttpOnlyOnLoopback) {
    {
        ScopedEnvironment unset("QUILLON_API_BASE", std::nullopt);
        EXPECT_EQ(VercelAPI::baseFromEnvironment(), QUrl(QStringLiteral("https://api.vercel.com")));
    }
    for (const char* usable : {"http://127.0.0.1:8080", "http://127.9.3.1", "http://localhost:3000",
                               "http://[::1]:9000/", "https://vercel-proxy.internal/api"}) {
        ScopedEnvironment env("QUILLON_API_BASE", QByteArray(usable));
        QString problem;
        EXPECT_EQ(VercelAPI::baseFromEnvironment(&problem), QUrl(QString::fromLatin1(usable)));
        EXPECT_TRUE(problem.isEmpty()) << usable;
    }
    for (const char* unusable :
         {"http://api.vercel.com", "http://127.0.0.1.nip.io", "http://10.0.0.1", "ftp://127.0.0.1",
          "api.vercel.com", "https://", "https://user:secret@api.vercel.com",
          "https://api.vercel.com/?x=1", "http://[::2]"}) {
        ScopedEnvironment env("QUILLON_API_BASE", QByteArray(unusable));
        QString problem;
        EXPECT_EQ(VercelAPI::baseFromEnvironment(&problem), std::nullopt) << unusable;
        EXPECT_TRUE(problem.contains(QLatin1String("QUILLON_API_BASE"))) << unusable;
    }
}

} // namespace

// Every answer's rate-limit headers reach the pacer: the pause before a pass stretches as the
// window runs low, and after a 429 nothing is sent before Retry-After (with its jitter) passes.
TEST_F(VercelAPITest, APacedTokenWaitsOutA429AndStretchesAsItsWindowRunsLow) {
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000); // the start of a minute
    const QByteArray reset = QByteArray::number(1'800'000'060);
    auto pacer = std::make_shared<RateLimitPacer>([&] { return now; }, [] { return 500ms; });
    const VercelAPI paced = api.withPacer(pacer);
    int remaining = 10;
    server.route("/v2/user", [&](const Request&) {
        if (remaining == 0)
            return Response::vercelError(429, "rate_limited", "x")
                .withHeader("X-RateLimit-Remaining", "0")
                .withHeader("X-RateLimit-Reset", reset)
                .withHeader("Retry-After", "30");
        return Response::json(userBody)
            .withHeader("x-ratelimit-limit", "10")
            .withHeader("x-ratelimit-remaining", QByteArray::number(--remaining))
            .withHeader("x-ratelimit-reset", reset);
    });

    ASSERT_TRUE(get(paced));
    EXPECT_EQ(pacer->pauseFor(3), 20s); // 9 left for 60 s: a pass of 3 every 20 s
    now = now.addSecs(30);
    remaining = 2;
    ASSERT_TRUE(get(paced));
    EXPECT_EQ(pacer->pauseFor(3), 30s + 500ms); // 1 left: wait for the reset
    EXPECT_EQ(pacer->pauseFor(1), 30s);

    remaining = 0;
    const RequestResult<UserResponse> limited = get(paced);
    ASSERT_FALSE(limited);
    EXPECT_EQ(limited.error().apiError()->retryAt(), now.addMSecs(30'500));
    // Held back without being sent, until Retry-After and its jitter have passed.
    const auto sent = server.requests().size();
    now = now.addSecs(30);
    const RequestResult<UserResponse> held = get(paced);
    ASSERT_FALSE(held);
    EXPECT_TRUE(held.error().isRateLimited());
    EXPECT_EQ(server.requests().size(), sent);
    EXPECT_EQ(pacer->pauseFor(5), 500ms);
    now = now.addSecs(1);
    remaining = 10;
    EXPECT_TRUE(get(paced));
    EXPECT_EQ(server.requests().size(), sent + 1);
    EXPECT_EQ(pacer->sent(), sent + 1);
}
