-- The record of the upgrade steps: the installer adds a row for each step
-- in the transaction that applies it. A database that has no such table
-- was installed before steps existed: its schema is the baseline.

CREATE TABLE upgradesteps (
    -- the step's file name without .sql, e.g. 0001_upgrade_steps
    name     text PRIMARY KEY CHECK (name ~ '^[0-9]{4}_[a-z0-9_]+$'),
    -- SHA-256 of the step as the install script held it, in hex
    checksum text NOT NULL CHECK (checksum ~ '^[0-9a-f]{64}$'),
    applied  timestamp(0) without time zone NOT NULL DEFAULT localtimestamp(0)
);
COMMENT ON TABLE upgradesteps IS
    'Upgrade steps applied to this database, each once; an applied step never changes, which its checksum lets the installer check.';
GO
