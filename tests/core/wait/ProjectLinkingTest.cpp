// Which project and which commit `wait` is about: the folder's git checkout, its
// .vercel/project.json, its remote against the projects' repositories, and the options.
#include "core/wait/CommitHash.h"
#include "core/wait/GitCheckout.h"
#include "core/wait/LocalProjectLink.h"
#include "core/wait/ProjectChoice.h"
#include "core/wait/WaitTimeout.h"
#include "support/FrenchDesktop.h"
#include "support/LocalCheckout.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

LinkedProject project(const char* id, const char* name, std::optional<QString> team,
                      const char* slug, std::optional<VercelGitLink> link = std::nullopt) {
    return {ProjectRef{id, name, std::move(team), slug}, std::move(link)};
}

VercelGitLink github(const char* org, const char* repo, const char* type = "github") {
    VercelGitLink link;
    link.type = type;
    link.org = org;
    link.repo = repo;
    return link;
}

QString chosenId(const Expected<LinkedProject, QString>& chosen) {
    return chosen ? chosen->ref.id : QStringLiteral("error: ") + chosen.error();
}

} // namespace

TEST(RepositoryAddress, RemotesInEveryFormGitAcceptsNameTheSameRepository) {
    const QString shop = QStringLiteral("github.com/acme/shop");
    for (const char* url : {"git@github.com:acme/shop.git", "git@github.com:Acme/Shop",
                            "https://github.com/acme/shop.git", "https://github.com/acme/shop/",
                            "https://x-access-token:ghs_secret@github.com/acme/shop.git",
                            "ssh://git@ssh.github.com:443/acme/shop.git",
                            "git://github.com/acme/shop", "  https://www.github.com/acme/shop\n"}) {
        const auto remote = remoteRepository(url);
        ASSERT_TRUE(remote) << url;
        EXPECT_EQ(remote->text(), shop) << url;
        EXPECT_TRUE(isSameRepository(*remote, *linkedRepository(github("acme", "shop")))) << url;
    }
    EXPECT_EQ(remoteRepository("git@gitlab.com:group/sub/app.git")->text(),
              "gitlab.com/group/sub/app");
    // Neither a local path nor a file URL nor a bare host is somewhere Vercel deploys from.
    for (const char* url : {"/srv/git/shop.git", "file:///srv/git/shop.git", "../shop",
                            "https://github.com/acme", "git@github.com:", "shop"})
        EXPECT_FALSE(remoteRepository(url)) << url;

    // Each provider's link shape; a self-hosted server matches on the path alone.
    VercelGitLink gitlab;
    gitlab.type = "gitlab";
    gitlab.projectNamespace = "group/sub";
    gitlab.projectName = "App";
    gitlab.projectUrl = "https://gitlab.com/group/sub/app";
    EXPECT_EQ(linkedRepository(gitlab)->text(), "gitlab.com/group/sub/app");
    gitlab.projectUrl.reset();
    EXPECT_EQ(linkedRepository(gitlab)->text(), "group/sub/app");
    VercelGitLink bitbucket;
    bitbucket.type = "bitbucket";
    bitbucket.owner = "acme";
    bitbucket.slug = "shop";
    EXPECT_TRUE(isSameRepository(*remoteRepository("git@bitbucket.org:acme/shop.git"),
                                 *linkedRepository(bitbucket)));
    const auto enterprise = linkedRepository(github("acme", "shop", "github-custom-host"));
    EXPECT_TRUE(isSameRepository(*remoteRepository("git@git.acme.dev:acme/shop"), *enterprise));
    EXPECT_FALSE(isSameRepository(*remoteRepository("git@gitlab.com:acme/shop"),
                                  *linkedRepository(github("acme", "shop"))));
    EXPECT_FALSE(linkedRepository(github("acme", "", "github")));
    EXPECT_FALSE(linkedRepository(VercelGitLink{}));
}

TEST(ProjectChoice, TheOptionThenTheLinkedFolderThenTheRemoteNameOneProject) {
    const QList<LinkedProject> projects{
        project("p_web", "web", std::nullopt, "ada", github("acme", "shop")),
        project("p_api", "api", std::nullopt, "ada", github("acme", "mono")),
        project("p_api2", "api", "team_1", "acme", github("acme", "mono")),
        project("p_docs", "docs", "team_1", "acme"),
    };
    ProjectHints hints;
    hints.remote = remoteRepository("git@github.com:acme/shop.git");
    EXPECT_EQ(chosenId(chooseProject(projects, hints)), "p_web");
    hints.local = LocalProjectLink{"p_docs", "team_1", "/w/.vercel/project.json"};
    EXPECT_EQ(chosenId(chooseProject(projects, hints)), "p_docs");
    hints.named = "p_api2";
    EXPECT_EQ(chosenId(chooseProject(projects, hints)), "p_api2");
    hints.named = "web";
    EXPECT_EQ(chosenId(chooseProject(projects, hints)), "p_web");
    // Only the linked project's scope is read unless something looser names the project.
    EXPECT_TRUE(hints.wantsScope(std::nullopt));
    hints.named.reset();
    EXPECT_FALSE(hints.wantsScope(std::nullopt));
    EXPECT_TRUE(hints.wantsScope(QStringLiteral("team_1")));

    // None, or several, end with a sentence that says what to do.
    const auto sentence = [&](ProjectHints h, const QStringList& closed = {}) {
        const auto chosen = chooseProject(projects, h, closed);
        EXPECT_FALSE(chosen) << chosen->ref.id.toStdString();
        return chosen ? QString() : chosen.error();
    };
    EXPECT_EQ(sentence({"api"}), "Several projects are named 'api': p_api (ada), p_api2 (acme). "
                                 "Name one by its id.");
    EXPECT_EQ(sentence({"blog"}, {"secret"}),
              "No project is named 'blog'. Vercel kept these teams closed: secret.");
    EXPECT_EQ(sentence({std::nullopt, std::nullopt, remoteRepository("git@github.com:acme/mono")}),
              "Several Vercel projects deploy github.com/acme/mono: api (ada), api (acme). Choose "
              "one with --project.");
    EXPECT_EQ(sentence({std::nullopt, std::nullopt, remoteRepository("git@github.com:acme/x")}),
              "No Vercel project deploys github.com/acme/x. Name one with --project.");
    // The folder's link names a project of another scope: the same id elsewhere is not it.
    EXPECT_EQ(sentence({std::nullopt, LocalProjectLink{"p_docs", "usr_1", "/w/p.json"}}),
              "/w/p.json links this folder to the project p_docs, which this token cannot see.");
    EXPECT_TRUE(sentence({}).startsWith("No project to wait for: this folder has no "
                                        ".vercel/project.json and no git remote named origin."));
    FrenchDesktop french;
    EXPECT_EQ(sentence({"blog"}), "Aucun projet ne s'appelle 'blog'.");
}

TEST(WaitOptions, CommitHashesAndTimeouts) {
    const auto whole = CommitHash::parse(" 4F2A9C1E0B8D7C6A5F4E3D2C1B0A9F8E7D6C5B4A\n");
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->isWhole());
    EXPECT_EQ(whole->shortText(), "4f2a9c1");
    const auto short7 = CommitHash::parse("4f2a9c1");
    ASSERT_TRUE(short7);
    EXPECT_FALSE(short7->isWhole());
    EXPECT_TRUE(short7->matches(whole->text()));
    EXPECT_TRUE(short7->matches("4F2A9C1E0B"));
    EXPECT_FALSE(short7->matches("4f2a9c"));
    EXPECT_FALSE(whole->matches("4f2a9c1"));
    for (const char* bad : {"4f2a9c", "4f2a9cg", "", "HEAD", "4f2a 9c1"})
        EXPECT_FALSE(CommitHash::parse(bad)) << bad;

    EXPECT_EQ(waitTimeoutFromText("90s"), 90s);
    EXPECT_EQ(waitTimeoutFromText("15m"), 15min);
    EXPECT_EQ(waitTimeoutFromText("1h"), 1h);
    EXPECT_EQ(waitTimeoutFromText("45"), 45s);
    EXPECT_EQ(waitTimeoutFromText("24h"), 24h);
    for (const char* bad : {"0", "0s", "25h", "1.5h", "-5", "15 m", "1d", "m", ""})
        EXPECT_FALSE(waitTimeoutFromText(bad)) << bad;
}

// A real checkout made with git: its HEAD, root and origin, and the .vercel/project.json of the
// folder or of the repository's root.
TEST(LocalCheckout, GitAndVercelLinkOfAFolder) {
    QTemporaryDir repo;
    const QString root = QDir(repo.path()).canonicalPath();
    const QString app = root + "/apps/web";
    QDir().mkpath(app);
    gitFolder::git(root, {"init", "-q"});
    gitFolder::git(root, {"commit", "-q", "--allow-empty", "-m", "first"});
    gitFolder::git(root, {"remote", "add", "origin", "git@github.com:acme/mono.git"});
    const QString sha = gitFolder::head(root);

    const GitCheckout checkout = QCoro::waitFor(readGitCheckout(app));
    EXPECT_EQ(checkout.head, sha);
    EXPECT_EQ(checkout.topLevel, root);
    EXPECT_EQ(checkout.originUrl, "git@github.com:acme/mono.git");
    QTemporaryDir plain;
    const GitCheckout none = QCoro::waitFor(readGitCheckout(plain.path()));
    EXPECT_FALSE(none.head || none.topLevel || none.originUrl);

    EXPECT_FALSE(findLocalProjectLink({app, root}).value());
    gitFolder::write(root + "/.vercel/project.json",
                     R"({"projectId": "prj_root", "orgId": "team_9"})");
    auto found = findLocalProjectLink({app, root});
    ASSERT_TRUE(found && found.value());
    EXPECT_EQ(found.value()->projectId, "prj_root");
    EXPECT_EQ(found.value()->teamId(), "team_9");
    // The folder's own link comes before the repository's; a personal account has no team.
    gitFolder::write(
        app + "/.vercel/project.json",
        R"({"projectId": "prj_web", "orgId": "6dTrhG0Nwv", "settings": {"framework": null}})");
    found = findLocalProjectLink({app, root});
    EXPECT_EQ(found.value()->projectId, "prj_web");
    EXPECT_FALSE(found.value()->teamId());
    gitFolder::write(app + "/.vercel/project.json", R"({"projectId": "prj_web"})");
    found = findLocalProjectLink({app, root});
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), app + "/.vercel/project.json does not name a project (projectId and "
                                   "orgId). Run 'vercel link' again, or name the project with "
                                   "--project.");
}
