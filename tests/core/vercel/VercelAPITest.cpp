#include "core/vercel/VercelAPI.h"
#include "core/common/Language.h"
#include "support/AwaitTask.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Request = LoopbackHttpServer::Request;
using Response = LoopbackHttpServer::Response;

namespace {

const QString token = QStringLiteral("vc_test_7f3K9xQ2");

const QByteArray userBody = R"({
  "user": {
    "uid": "u_Zm8Qx", "email": "ana@acme.dev", "name": null, "username": "ana",
    "avatar": null, "defaultTeamId": "team_acme", "softBlock": null,
    "billing": {"plan": "hobby", "period": null}, "version": "northstar"
  }
})";

template <typename T>
RequestResult<T> getNow(const VercelAPI& api, const QString& path, VercelAPI::Query query = {}) {
    return awaitTask(api.get<T>(path, std::move(query)));
}

RequestResult<QByteArray> fetchNow(const VercelAPI& api, const QString& path) {
    return awaitTask(api.fetch(path, {}));
}

// Plays a French desktop for as long as it lives.
struct FrenchDesktop {
    FrenchDesktop() { Language::overrideSystemLanguages({QStringLiteral("fr-FR")}); }
    ~FrenchDesktop() { Language::overrideSystemLanguages({QStringLiteral("en-US")}); }
};

// Sets or clears an environment variable for the scope, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : name_(name),
          saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        set(value);
    }
    ~ScopedEnv() { set(saved_); }

private:
    void set(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> saved_;
};

class VercelAPITest : public ::testing::Test {
protected:
    LoopbackHttpServer server;
    VercelAPI api{token, server.baseUrl()};
};

TEST_F(VercelAPITest, SendsOnlyTheBearerTokenOnTopOfTheStackDefaults) {
    server.route(QStringLiteral("/v2/user"),
                 [](const Request&) { return Response::json(userBody); });

    const RequestResult<UserResponse> result =
        getNow<UserResponse>(api, QStringLiteral("/v2/user"));

    ASSERT_TRUE(result);
    EXPECT_EQ(result->user.username, QStringLiteral("ana"));
    EXPECT_FALSE(result->user.name.has_value());
    ASSERT_EQ(server.requests().size(), 1);
    const Request& sent = server.requests().first();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, QStringLiteral("/v2/user"));
    EXPECT_FALSE(sent.hasQuery);
    const QList<QByteArray> authorization = sent.headerValues("authorization");
    // Compared without printing: the token must not reach the test's output.
    EXPECT_TRUE(authorization == QList<QByteArray>{"Bearer " + token.toUtf8()})
        << "expected exactly one Authorization header carrying the bearer token";
    const QSet<QByteArray> stackDefaults{"host", "connection", "accept-encoding", "accept-language",
                                         "user-agent"};
    for (const auto& header : sent.headers) {
        const QByteArray name = header.first.toLower();
        EXPECT_TRUE(name == "authorization" || stackDefaults.contains(name)) << name.data();
    }
}

TEST_F(VercelAPITest, QueryKeepsOrderAndSurvivesEncoding) {
    server.route(QStringLiteral("/v9/projects"),
                 [](const Request&) { return Response::json(R"({"projects":[]})"); });
    const VercelAPI::Query query{{QStringLiteral("limit"), QStringLiteral("100")},
                                 {QStringLiteral("search"), QStringLiteral("a&b=c+d e/é✓?#%")},
                                 {QStringLiteral("teamId"), QStringLiteral("team_1")}};

    ASSERT_TRUE(getNow<ProjectsResponse>(api, QStringLiteral("/v9/projects"), query));

    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, QStringLiteral("/v9/projects"));
    EXPECT_EQ(server.requests().first().queryItems(), query);
}

TEST(VercelAPIAddress, JoinsBaseAndPathWithOneSeparator) {
    const VercelAPI bare(token, QUrl(QStringLiteral("https://api.vercel.com")));
    const VercelAPI slashed(token, QUrl(QStringLiteral("https://api.vercel.com/")));
    const VercelAPI prefixed(token, QUrl(QStringLiteral("http://127.0.0.1:8080/proxy/")));

    EXPECT_EQ(bare.requestUrl(QStringLiteral("/v2/user"), {}).toString(),
              QStringLiteral("https://api.vercel.com/v2/user"));
    EXPECT_EQ(slashed.requestUrl(QStringLiteral("/v2/user"), {}).toString(),
              QStringLiteral("https://api.vercel.com/v2/user"));
    EXPECT_EQ(prefixed.requestUrl(QStringLiteral("/v2/teams"), {{"limit", "100"}}).toString(),
              QStringLiteral("http://127.0.0.1:8080/proxy/v2/teams?limit=100"));
    EXPECT_EQ(bare.requestUrl(QStringLiteral("/v3/deployments/dpl_1/events"),
                              {{"builds", "1"}, {"limit", "-1"}})
                  .toEncoded(),
              "https://api.vercel.com/v3/deployments/dpl_1/events?builds=1&limit=-1");
}

TEST_F(VercelAPITest, StatusesBecomeAPIErrorsWithTheirSentences) {
    struct Case {
        int status;
        APIError expected;
        const char* english;
        const char* french;
    };
    const Case cases[] = {
        {401, APIError::unauthorized(), "Token rejected by Vercel. It is invalid or expired.",
         "Jeton refusé par Vercel. Il est invalide ou expiré."},
        {403, APIError::unauthorized(), "Token rejected by Vercel. It is invalid or expired.",
         "Jeton refusé par Vercel. Il est invalide ou expiré."},
        {429, APIError::rateLimited(), "Vercel rate limit reached, retrying soon.",
         "Limite d'appels Vercel atteinte, nouvel essai bientôt."},
        {404, APIError::http(404), "Vercel error (HTTP 404).", "Erreur Vercel (HTTP 404)."},
        {500, APIError::http(500), "Vercel error (HTTP 500).", "Erreur Vercel (HTTP 500)."},
        {502, APIError::http(502), "Vercel error (HTTP 502).", "Erreur Vercel (HTTP 502)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.route(QStringLiteral("/v2/user"), [&c](const Request&) {
            return Response::vercelError(c.status, "some_code", "Something went wrong")
                .withHeader("x-ratelimit-remaining", "0");
        });

        const RequestResult<UserResponse> result =
            getNow<UserResponse>(api, QStringLiteral("/v2/user"));

        ASSERT_FALSE(result);
        ASSERT_NE(result.error().apiError(), nullptr);
        EXPECT_EQ(*result.error().apiError(), c.expected);
        EXPECT_EQ(result.error().message(), QString::fromUtf8(c.english));
        FrenchDesktop french;
        EXPECT_EQ(result.error().message(), QString::fromUtf8(c.french));
    }
    EXPECT_TRUE(RequestError(APIError::unauthorized()).isUnauthorized());
    EXPECT_FALSE(RequestError(APIError::http(401)).isUnauthorized());
}

TEST_F(VercelAPITest, SuccessThatDoesNotDecodeIsBadResponse) {
    const Response answers[] = {
        Response::json("", 204),
        Response::json("[]"),
        Response::json("<html><body>Bad gateway</body></html>"),
        Response::json(R"({"user":{"username":null,"email":"ana@acme.dev"}})"),
        Response::json(R"({"user":{"username":"ana","email":42}})"),
        Response::chunkedJson(R"({"user":{"username":"ana"})", 4), // truncated JSON
    };
    for (const Response& answer : answers) {
        SCOPED_TRACE(answer.body.toStdString());
        server.route(QStringLiteral("/v2/user"), [answer](const Request&) { return answer; });

        const RequestResult<UserResponse> result =
            getNow<UserResponse>(api, QStringLiteral("/v2/user"));

        ASSERT_FALSE(result);
        ASSERT_NE(result.error().apiError(), nullptr);
        EXPECT_EQ(*result.error().apiError(), APIError::badResponse());
        EXPECT_EQ(result.error().message(), QStringLiteral("Unreadable Vercel response."));
    }
    FrenchDesktop french;
    EXPECT_EQ(RequestError(APIError::badResponse()).message(),
              QStringLiteral("Réponse Vercel illisible."));
}

TEST_F(VercelAPITest, ChunkedPageWithUnknownKeysDecodes) {
    const QByteArray page = R"({
      "deployments": [
        {"uid": "dpl_A1", "name": "storefront", "state": "BUILDING", "createdAt": 1732351200000,
         "meta": {"githubCommitRef": "main", "githubPrId": null}, "target": null, "creator": {}},
        {"uid": "dpl_B2", "name": "docs", "readyState": "READY", "checksConclusion": "skipped"}
      ],
      "pagination": {"count": 2, "next": 1732349999999, "prev": null}
    })";
    server.route(QStringLiteral("/v6/deployments"),
                 [&](const Request&) { return Response::chunkedJson(page, 7); });

    const RequestResult<DeploymentsResponse> result =
        getNow<DeploymentsResponse>(api, QStringLiteral("/v6/deployments"), {{"limit", "100"}});

    ASSERT_TRUE(result);
    ASSERT_EQ(result->deployments.size(), 2);
    EXPECT_EQ(result->deployments.at(0).uid, QStringLiteral("dpl_A1"));
    EXPECT_EQ(result->deployments.at(1).readyState, QStringLiteral("READY"));
}

TEST_F(VercelAPITest, FollowsARedirectOnTheSameServer) {
    server.route(QStringLiteral("/v2/user"),
                 [](const Request&) { return Response::redirect("/v2/user/moved"); });
    server.route(QStringLiteral("/v2/user/moved"), [](const Request& request) {
        return request.headerValues("authorization").size() == 1
                   ? Response::json(userBody)
                   : Response::vercelError(403, "forbidden", "Not authorized");
    });

    const RequestResult<UserResponse> result =
        getNow<UserResponse>(api, QStringLiteral("/v2/user"));

    ASSERT_TRUE(result) << result.error().message().toStdString();
    EXPECT_EQ(result->user.username, QStringLiteral("ana"));
    // Qt 6.4 now and then repeats the first request on its connection before following.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v2/user/moved")).size(), 1);
}

TEST_F(VercelAPITest, UnansweredRequestTimesOutAsATransportFailure) {
    server.route(QStringLiteral("/v2/user"), [](const Request&) { return Response::never(); });
    const VercelAPI impatient = api.withTimeout(150ms);
    EXPECT_EQ(api.timeout(), 20s);
    EXPECT_EQ(impatient.timeout(), 150ms);

    const RequestResult<UserResponse> english =
        getNow<UserResponse>(impatient, QStringLiteral("/v2/user"));
    FrenchDesktop french;
    const RequestResult<UserResponse> inFrench =
        getNow<UserResponse>(impatient, QStringLiteral("/v2/user"));

    ASSERT_FALSE(english);
    ASSERT_NE(english.error().transportError(), nullptr);
    EXPECT_EQ(english.error().apiError(), nullptr);
    EXPECT_EQ(english.error().transportError()->code, QNetworkReply::TimeoutError);
    EXPECT_EQ(english.error().message(), QStringLiteral("The request to Vercel timed out."));
    ASSERT_FALSE(inFrench);
    EXPECT_EQ(inFrench.error().message(), QStringLiteral("La requête vers Vercel a expiré."));
}

TEST(VercelAPITransport, RefusedConnectionIsATransportFailure) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const VercelAPI api(token, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));

    const RequestResult<QByteArray> result = fetchNow(api, QStringLiteral("/v2/user"));

    ASSERT_FALSE(result);
    ASSERT_NE(result.error().transportError(), nullptr);
    EXPECT_EQ(result.error().transportError()->code, QNetworkReply::ConnectionRefusedError);
    EXPECT_FALSE(result.error().message().isEmpty());
}

TEST_F(VercelAPITest, ConnectionLostMidBodyIsATransportFailure) {
    server.route(QStringLiteral("/v2/user"),
                 [](const Request&) { return Response::cutMidBody(userBody); });

    const RequestResult<UserResponse> result =
        getNow<UserResponse>(api, QStringLiteral("/v2/user"));

    ASSERT_FALSE(result);
    ASSERT_NE(result.error().transportError(), nullptr);
    EXPECT_EQ(result.error().transportError()->code, QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(result.error().message(), result.error().transportError()->description);
}

TEST_F(VercelAPITest, AbsurdlyLargeBodyIsRefused) {
    // Just over the cap, announced (Content-Length) and unannounced (chunked).
    const QByteArray huge(64 * 1024 * 1024 + 1, ' ');
    server.route(QStringLiteral("/announced"),
                 [&](const Request&) { return Response::json(huge); });
    server.route(QStringLiteral("/streamed"),
                 [&](const Request&) { return Response::chunkedJson(huge, 1 << 20); });

    for (const QString& path : {QStringLiteral("/announced"), QStringLiteral("/streamed")}) {
        SCOPED_TRACE(path.toStdString());
        const RequestResult<QByteArray> result = fetchNow(api, path);
        ASSERT_FALSE(result);
        ASSERT_NE(result.error().apiError(), nullptr);
        EXPECT_EQ(*result.error().apiError(), APIError::badResponse());
    }
}

TEST(VercelAPITransport, AnswerWithoutHTTPStatusIsBadResponse) {
    // A file: base answers without any HTTP status, like a response of another protocol.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("v2")));
    QFile file(dir.filePath(QStringLiteral("v2/user")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(userBody);
    file.close();
    const VercelAPI api(token, QUrl::fromLocalFile(dir.path()));

    const RequestResult<UserResponse> result =
        getNow<UserResponse>(api, QStringLiteral("/v2/user"));

    ASSERT_FALSE(result);
    ASSERT_NE(result.error().apiError(), nullptr);
    EXPECT_EQ(*result.error().apiError(), APIError::badResponse());
}

TEST(VercelAPIQuery, WithTeamAppendsTheTeamLast) {
    const VercelAPI::Query base{{QStringLiteral("limit"), QStringLiteral("100")}};

    EXPECT_EQ(VercelAPI::withTeam(std::nullopt, base), base);
    EXPECT_EQ(VercelAPI::withTeam(std::nullopt, {}), VercelAPI::Query{});
    const VercelAPI::Query expected{{QStringLiteral("limit"), QStringLiteral("100")},
                                    {QStringLiteral("teamId"), QStringLiteral("team_1")}};
    EXPECT_EQ(VercelAPI::withTeam(QStringLiteral("team_1"), base), expected);
}

TEST(VercelAPIBase, AcceptsHttpsAnywhereAndHttpOnlyOnLoopback) {
    {
        ScopedEnv unset("QUILLON_API_BASE", std::nullopt);
        EXPECT_EQ(VercelAPI::baseFromEnvironment(), QUrl(QStringLiteral("https://api.vercel.com")));
    }
    for (const char* usable : {"http://127.0.0.1:8080", "http://127.9.3.1", "http://localhost:3000",
                               "http://[::1]:9000/", "https://vercel-proxy.internal/api"}) {
        SCOPED_TRACE(usable);
        ScopedEnv env("QUILLON_API_BASE", QByteArray(usable));
        QString problem;
        EXPECT_EQ(VercelAPI::baseFromEnvironment(&problem), QUrl(QString::fromLatin1(usable)));
        EXPECT_TRUE(problem.isEmpty());
    }
    for (const char* unusable :
         {"http://api.vercel.com", "http://127.0.0.1.nip.io", "http://10.0.0.1", "ftp://127.0.0.1",
          "api.vercel.com", "https://", "https://user:secret@api.vercel.com",
          "https://api.vercel.com/?x=1", "http://[::2]"}) {
        SCOPED_TRACE(unusable);
        ScopedEnv env("QUILLON_API_BASE", QByteArray(unusable));
        QString problem;
        EXPECT_EQ(VercelAPI::baseFromEnvironment(&problem), std::nullopt);
        EXPECT_TRUE(problem.contains(QLatin1String("QUILLON_API_BASE")));
    }
}

} // namespace
