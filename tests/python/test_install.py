"""The module as a user installs it: `cmake --install BUILD --prefix P`, then
`import tessela` with P's site-packages on the path and nothing of the
clone, gives the demo's summaries that the installed tessela-batch writes."""

import json
import os
import subprocess
import sys
import sysconfig
import unittest

import support

# Run by the installed module, in a fresh folder: the demo copied from what
# was installed, and every cluster's general and Contexto summaries.
USER_SCRIPT = r"""
import json, tessela
tessela.copy_demo("demo")
corpus = tessela.Corpus("demo")
print(json.dumps({"module": tessela.__file__, "summaries": {
    "%d %s" % (n, ",".join(ops)): b"".join(s.data + b"\r\n" for s in
                                        corpus.cluster(n).summary(operators=ops)).hex()
    for n in corpus.clusters() for ops in ([], ["Contexto"])}}))
"""


class Install(unittest.TestCase):
    def install(self, prefix):
        subprocess.run(["cmake", "--install", support.BUILD, "--prefix", prefix], check=True,
                       capture_output=True)

    def test_the_installed_module_gives_the_installed_programs_summaries(self):
        prefix = os.path.join(support.temporary_folder(self), "prefix")
        self.install(prefix)
        site = os.path.join(prefix, "lib", "python%d.%d" % sys.version_info[:2], "site-packages")
        user = support.temporary_folder(self)
        env = {"PATH": os.path.join(prefix, "bin") + ":/usr/bin:/bin", "PYTHONPATH": site,
               "HOME": user}
        # A sanitized build's runtimes, which its module needs loaded first.
        env.update({k: os.environ[k] for k in ("LD_PRELOAD", "ASAN_OPTIONS") if k in os.environ})
        done = subprocess.run([sys.executable, "-c", USER_SCRIPT], cwd=user, env=env,
                              capture_output=True)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        got = json.loads(done.stdout)
        self.assertTrue(got["module"].startswith(site), got["module"])
        demo = os.path.join(user, "demo")
        for ops, name in (([], "general"), (["--operator", "Contexto"], "contexto")):
            subprocess.run(["tessela-batch", "--all", "--quiet", "--output", name, *ops],
                           cwd=demo, env=env, check=True, stdout=subprocess.DEVNULL)
        for key, summary in got["summaries"].items():
            n, ops = key.split(" ")
            with self.subTest(cluster=n, operators=ops):
                path = os.path.join(demo, "contexto" if ops else "general", "C" + n,
                                    "resCluster%sv1._TC0.30.txt" % n)
                self.assertEqual(bytes.fromhex(summary), support.read(path))
        self.assertEqual(len(got["summaries"]), 8)

    def test_under_usr_the_module_goes_where_debians_python_looks(self):
        # The Debian package's prefix, as cpack installs into it.
        prefix = os.path.join(support.temporary_folder(self), "usr")
        self.install(prefix)
        found = os.listdir(os.path.join(prefix, "lib", "python3", "dist-packages"))
        self.assertEqual(found, ["tessela" + sysconfig.get_config_var("EXT_SUFFIX")])


if __name__ == "__main__":
    unittest.main()
