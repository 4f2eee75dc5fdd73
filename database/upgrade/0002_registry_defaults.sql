-- The keys the program reads from the store, each with the value it
-- assumes while the key is not stored. The install stores every one of
-- them, so the club options exist before anyone logs on, and a login
-- without the settings right may create a missing key only with this value
-- (RegistryInsert). A key the program starts to read is added here by the
-- step that brings it.

CREATE TABLE registrydefaults (
    key   text PRIMARY KEY,
    value text NOT NULL
);
COMMENT ON TABLE registrydefaults IS
    'Every store key the program reads, with the default it assumes; the install stores each, and only fnBossOptions creates a key with another value.';

INSERT INTO registrydefaults (key, value) VALUES
    ('VIPk', '0'),
    ('MinutsForLongRepair', '360'),
    ('AddMoneyMaximum', '100'),
    ('AddMoneyMinimum', '1'),
    ('StartMoneyMinimum', '5'),
    ('StartMoneyMaximum', '200'),
    ('ClubName', 'Your Computers Club'),
    ('Currency', '$'),
    ('MaximumTrustPostPay', '200'),
    ('PostPayMode', '0'),
    ('OnlyPrePayMode', '0'),
    ('EnableChangeForPackets', '0'),
    ('printers\DefaultPrinter', '3'),
    ('TrafficByteInMB', '1048576'),
    ('TrafficCost', '5'),
    ('UnixServerIP', '127.0.0.1'),
    ('TasksTemplate', 'hl.exe'),
    ('bSoundNegativeBalance', '0'),
    ('bSoundLostLink', '0'),
    ('bSwitchToZK3Win', '1'),
    ('TasksTemplateAutoKillMins', '30'),
    ('TasksTemplateAutoKill', '1'),
    ('ReportTimeoutSeconds', '60'),
    ('ActivateTrafficControl', '0'),
    ('ActivateHardwareControl', '0'),
    ('dontshowManagerFirstLogon', '0'),
    ('dontshowManagerEmptyPassword', '0'),
    ('AccountSystem\bEnabled', '0'),
    ('AccountSystem\bBlockIfLogonFailed3times', '1'),
    ('AccountSystem\bUseSecurityCodes', '0'),
    ('AccountSystem\minAddedSumma', '10'),
    ('AccountSystem\warningAddedSumma', '100'),
    ('ZK3Client_MessTimeStop', 'Your time is up ...'),
    ('ZK3Client_MessCompFree', 'Computer is free'),
    ('ZK3Client_sAutoBlock', '0'),
    ('ZK3Client_sDoSessionWithoutServer', '1'),
    ('ZK3Client_nAutoBlockminuts', '10'),
    ('ZK3Client_sUseSounds', '1'),
    ('ZK3Client_sTimeStop', '0'),
    ('ZK3Client_timeStop', '0:00'),
    ('ZK3Client_sAllowCardsSupport', '0'),
    ('ZK3Client_sAutoRestartWhenStopped', '0'),
    ('ZK3Client_nAutoRestartWhenStoppedSec', '60'),
    ('ZK3Client_sSyncTime', '0'),
    ('ZK3Client_sShellMode', 'unknown'),
    ('ZK3Client_sBlockKeyboard', '1'),
    ('ZK3Client_sBlockMouse', '1'),
    ('ZK3Client_sBlockDisplay', '0'),
    ('ZK3Client_sBlockTasks', '1'),
    ('ZK3Client_sInfo', 'Welcome to our Internet-Cafe!'),
    ('ZK3Client_nAuthorizationSeconds', '45'),
    ('ZK3Client_nAuthorizedNotOrderSeconds', '60');

INSERT INTO registry (key, value)
SELECT d.key, d.value FROM registrydefaults d
ON CONFLICT (key) DO NOTHING;
GO
