-- Rows every club database needs from the start. The demo club lives in
-- database/seed/ and is optional.

INSERT INTO registry (key, value) VALUES ('BaseVersion', '3.7');
GO

INSERT INTO usersgroup (id, name, rolename) VALUES
    (1, 'Operators', 'zk_staff'),
    (2, 'Admins', 'zk_technical'),
    (3, 'Bosses', 'zk_management');
GO

-- Management holds every right. Staff gets the desk's work; technical staff
-- the same plus remote management of the club client programs.
-- fnManagerRights makes a login a manager (a read-only monitor); it and the
-- other management-only rights can never be given to staff or technical
-- staff.
INSERT INTO functions (id, name, roperators, radmins, rbosses, bossesonly, locked) VALUES
    ( 1, 'fnPassChange',          1, 1, 1, 0, 0),
    ( 2, 'fnCompStart',           1, 1, 1, 0, 0),
    ( 3, 'fnCompStop',            1, 1, 1, 0, 0),
    ( 4, 'fnCompMove',            1, 1, 1, 0, 0),
    ( 5, 'fnCompAdd',             1, 1, 1, 0, 0),
    ( 6, 'fnMainReport',          0, 0, 1, 1, 0),
    ( 7, 'fnCurrentReport',       1, 1, 1, 0, 0),
    ( 8, 'fnLastSessions',        0, 0, 1, 1, 0),
    ( 9, 'fnClearStatistics',     0, 0, 1, 1, 0),
    (10, 'fnRemont1',             1, 1, 1, 0, 0),
    (11, 'fnRemontLong',          1, 1, 1, 0, 0),
    (12, 'fnBossOptions',         0, 0, 1, 1, 0),
    (13, 'fnRemoteControl',       0, 0, 1, 1, 0),
    (14, 'fnSideline',            1, 1, 1, 0, 0),
    (15, 'fnManualPrint',         1, 1, 1, 0, 0),
    (16, 'fnShellMode',           1, 1, 1, 0, 0),
    (17, 'fnSendMessage',         1, 1, 1, 0, 0),
    (18, 'fnRemoteClientsManage', 0, 1, 1, 0, 0),
    (19, 'fnManagerRights',       0, 0, 1, 1, 1);
GO

-- Repair sessions point at tariff 0.
INSERT INTO tarifs (id, name, internet, calctraffic, roundtime, roundmoney, sortorder)
    VALUES (0, 'Repair', 0, 0, 1, 1, 0);
GO
